// The stored preferences' language: the one the program speaks from its next start, stored as its tag,
// and what the preferences and the registry say in the language spoken.
#include "common/Language.h"
#include "common/Registry.h"
#include "resources/Texts.h"
#include "settings/Preferences.h"
#include "tests/SpokenLanguage.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr wchar_t kKey[] = L"Software\\Quillmoth\\Brisvane";
constexpr wchar_t kValue[] = L"Language";

class StoredLanguage : public ::testing::Test {
protected:
    void SetUp() override { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth"); }
    void TearDown() override { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth"); }
};

bool KeyExists(HKEY root, const wchar_t* path) {
    UniqueKey key;
    return ::RegOpenKeyExW(root, path, 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
}

// A stored tag this version knows is the language, in any letter case; anything else, or nothing, is
// Windows' display language.
TEST_F(StoredLanguage, ChosenLanguageIsTheStoredOneWhenKnownElseWindows) {
    const struct {
        const char* what;
        DWORD type; // REG_NONE: absent
        std::string data;
        const wchar_t* chosen; // nullptr: Windows'
    } cases[] = {
        {"absent", REG_NONE, "", nullptr},
        {"de", REG_SZ, TextData(L"de"), L"de"},
        {"pt-BR in other letter case", REG_SZ, TextData(L"PT-br"), L"pt-BR"},
        {"unknown xx", REG_SZ, TextData(L"xx"), nullptr},
        {"empty", REG_SZ, TextData(L""), nullptr},
        {"a number", REG_DWORD, Dword(1), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth");
        if (c.type != REG_NONE)
            SetRawValue(HKEY_LOCAL_MACHINE, kKey, kValue, c.type, c.data);
        const Language& chosen = ChosenLanguage();
        EXPECT_EQ(&chosen, c.chosen ? LanguageByTag(c.chosen) : &WindowsLanguage()) << Narrow(chosen.tag);
    }
}

// A tag is stored as text and read back as stored; the empty tag removes the value, and makes no key
// where there was none.
TEST_F(StoredLanguage, TagIsStoredAndTheEmptyOneRemovesIt) {
    TPreferences preferences;
    EXPECT_EQ(preferences.SetLanguageTag(L"").text, L"");
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kKey));

    EXPECT_EQ(preferences.SetLanguageTag(L"de").text, L"");
    EXPECT_EQ(ReadRawValue(HKEY_LOCAL_MACHINE, kKey, kValue).type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(ReadRawValue(HKEY_LOCAL_MACHINE, kKey, kValue).data, TextData(L"de"));
    TPreferences loaded;
    EXPECT_EQ(loaded.Load().text, L"");
    EXPECT_EQ(loaded.LanguageTag(), L"de");
    EXPECT_EQ(&ChosenLanguage(), LanguageByTag(L"de"));

    EXPECT_EQ(loaded.SetLanguageTag(L"").text, L"");
    EXPECT_EQ(loaded.LanguageTag(), L"");
    EXPECT_FALSE(ReadRawValue(HKEY_LOCAL_MACHINE, kKey, kValue).exists);
    EXPECT_EQ(&ChosenLanguage(), &WindowsLanguage());
}

// A tag that cannot be stored holds for this run, and says so in the language spoken, the key's path
// inserted where that language puts it.
TEST_F(StoredLanguage, TagNotStoredIsToldInTheLanguageSpoken) {
    const UnopenableKeysBelow unopenable(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth");
    const struct {
        const wchar_t* tag;
        const wchar_t* text;
    } cases[] = {
        {L"en", L"The setting could not be saved: the registry key HKEY_LOCAL_MACHINE\\Software\\Quillmoth\\Brisvane "
                L"can be neither opened nor created. It applies until Brisvane is closed."},
        {L"de", L"Die Einstellung konnte nicht gespeichert werden: Der Registrierungsschlüssel "
                L"HKEY_LOCAL_MACHINE\\Software\\Quillmoth\\Brisvane kann weder geöffnet noch erstellt werden. Sie "
                L"gilt, bis Brisvane geschlossen wird."},
        {L"tr", L"Ayar kaydedilemedi: HKEY_LOCAL_MACHINE\\Software\\Quillmoth\\Brisvane kayıt defteri anahtarı "
                L"açılamıyor ve oluşturulamıyor. Ayar, Brisvane kapatılana kadar geçerlidir."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.tag));
        const SpokenLanguage spoken(c.tag);
        TPreferences preferences;
        const UserMessage told = preferences.SetLanguageTag(L"fr");
        EXPECT_EQ(told.text, c.text);
        EXPECT_EQ(told.icon, UserMessage::Icon::Warning);
        EXPECT_FALSE(Stops(told));
        EXPECT_EQ(preferences.LanguageTag(), L"fr");
    }
}

// The registry's sentences name the value where each language puts it: last in English, first in Turkish
// and Korean.
TEST(RegistryTexts, NameTheValueWhereTheLanguagePutsIt) {
    const struct {
        const wchar_t* tag;
        const wchar_t* otherType;
        const wchar_t* notRead;
        const wchar_t* notSet;
    } cases[] = {
        {L"en", L"Invalid data type for 'Language'", L"Failed to get data for 'Language'",
         L"Failed to set data for 'Language'"},
        {L"de", L"Ungültiger Datentyp für 'Language'", L"Fehler beim Abrufen der Daten für 'Language'",
         L"Fehler beim Festlegen der Daten für 'Language'"},
        {L"tr", L"'Language' için geçersiz veri türü", L"'Language' için veri alınamadı",
         L"'Language' için veri ayarlanamadı"},
        {L"ko", L"'Language'의 데이터 형식이 잘못되었습니다", L"'Language'의 데이터를 가져오지 못했습니다",
         L"'Language'의 데이터를 설정하지 못했습니다"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.tag));
        const SpokenLanguage spoken(c.tag);
        EXPECT_EQ(UnreadValue(ERROR_UNSUPPORTED_TYPE, kValue).text, c.otherType);
        EXPECT_EQ(UnreadValue(ERROR_MORE_DATA, kValue).text, c.notRead);
        EXPECT_EQ(RefusedWrite(kValue).text, c.notSet);
    }
}

} // namespace
