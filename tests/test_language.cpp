// The program's texts: one language's string table, English where it lacks a text, placeholders filled
// in the language's own order.
#include "common/Language.h"
#include "resources/Texts.h"
#include "tests/SpokenLanguage.h"

#include <gtest/gtest.h>

namespace {

// Text takes no language argument, so each row first sets the language through a SpokenLanguage
// object and then compares the whole filled text.
TEST(Language, TextsComeFromTheTableOfTheLanguageSpoken) {
    const struct {
        const wchar_t* tag;
        const wchar_t* text;
    } cases[] = {
        {L"en", L"Windows display language (English)"},
        {L"de", L"Windows-Anzeigesprache (English)"},
        {L"ja", L"Windows の表示言語 (English)"},
        {L"ko", L"Windows 표시 언어(English)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.tag)));
        // The object has a name so that it lives until the end of the pass; an unnamed temporary
        // would be gone before the lookup below.
        const SpokenLanguage spoken(c.tag);
        EXPECT_EQ(Text(IDS_LANGUAGE_OF_WINDOWS, {L"English"}), c.text);
    }
}

TEST(Language, AnIdWithoutATextGivesNothing) { EXPECT_EQ(Text(4599), L""); }

TEST(Language, PlaceholdersAreFilledInTheTextsOwnOrder) {
    const struct {
        const wchar_t* text;
        const wchar_t* filled;
    } cases[] = {
        {L"%1 then %2", L"a then b"},
        {L"%2 before %1", L"b before a"},
        {L"100 %% of %1", L"100 % of a"},
        {L"%3 is not given", L" is not given"},
        {L"a lone % and %x stay", L"a lone % and %x stay"},
        {L"ends in %", L"ends in %"},
        {L"%1%1", L"aa"},
    };
    // Every row gets the same two values, so %3 has none and becomes nothing, leaving " is not
    // given" with its leading space.
    for (const auto& c : cases)
        EXPECT_EQ(FillPlaceholders(c.text, {L"a", L"b"}), c.filled) << testing::PrintToString(std::wstring(c.text));
}

TEST(Language, TagsNameTheLanguagesInAnyCase) {
    // Stops the test on null, since the next line dereferences the result.
    ASSERT_NE(LanguageByTag(L"PT-br"), nullptr);
    EXPECT_EQ(LanguageByTag(L"PT-br")->id, MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN));
    // A bare language without its region does not match: "pt" finds nothing although "PT-br" does.
    EXPECT_EQ(LanguageByTag(L"pt"), nullptr);
    EXPECT_EQ(LanguageByTag(L""), nullptr);
    // Adding or removing a language means changing this count.
    EXPECT_EQ(Languages().size(), 13u);
    EXPECT_EQ(std::wstring(Languages()[0].tag), L"en");
}

} // namespace
