// The main window's texts in the language the program speaks: its description's captions, the lines it
// builds from parts, and the band's reasons with their links.
#include "app/LogonStateBand.h"
#include "app/MainWindow.h"
#include "app/MainWindowLayout.h"
#include "common/Language.h"
#include "tests/SpokenLanguage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Finds a control by its name, which stays the same while the text changes with the language. The
// first match wins. A name that is not there records a failure and gives an empty text, so the
// caller's remaining checks still run.
std::wstring ControlText(const TFormDescription& description, std::wstring_view name) {
    for (const TControlDescription& control : description.controls)
        if (control.name == name)
            return control.text;
    ADD_FAILURE() << "no control " << testing::PrintToString(std::wstring(name));
    return {};
}

// Does for the menu what ControlText does for the controls, with the caption in place of the text.
std::wstring MenuCaption(const TFormDescription& description, std::wstring_view name) {
    for (const TMenuItemDescription& item : description.menu)
        if (item.name == name)
            return item.caption;
    ADD_FAILURE() << "no menu item " << testing::PrintToString(std::wstring(name));
    return {};
}

TEST(MainWindowTexts, TheDescriptionSpeaksTheLanguageSpoken) {
    const struct {
        const wchar_t* tag;
        const wchar_t *apply, *restore, *file, *exit, *desktopLink, *help;
    } cases[] = {
        {L"en", L"Apply", L"Restore Original Image", L"Select custom wallpaper image file:", L"Exit",
         L"<a>Use the desktop picture</a>", L"Help"},
        {L"de", L"Übernehmen", L"Originalbild wiederherstellen", L"Eigene Hintergrundbilddatei auswählen:", L"Beenden",
         L"<a>Desktophintergrund verwenden</a>", L"Hilfe"},
        {L"it", L"Applica", L"Ripristina immagine originale", L"Seleziona un file immagine personalizzato:", L"Esci",
         L"<a>Usa lo sfondo del desktop</a>", L"?"},
        {L"ja", L"適用", L"元の画像に戻す", L"カスタム画像ファイルを選択してください:", L"終了",
         L"<a>デスクトップの背景を使う</a>", L"ヘルプ"},
    };
    // One window serves all rows; only the description is built again in each pass.
    MainWindow window;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.tag)));
        const SpokenLanguage spoken(c.tag);
        // Must come after the language is set, because the captions are already in the description
        // when it is returned. One built before the loop would hold the same language for every
        // row.
        const TFormDescription description = MainWindowDescription(window);
        // The program's name and version read the same in each language, so this has no column in
        // the table.
        EXPECT_EQ(description.caption, L"Brisvane v1.0");
        EXPECT_EQ(ControlText(description, L"applyButton"), c.apply);
        EXPECT_EQ(ControlText(description, L"restoreButton"), c.restore);
        EXPECT_EQ(ControlText(description, L"fileLabel"), c.file);
        EXPECT_EQ(ControlText(description, L"exitButton"), c.exit);
        EXPECT_EQ(ControlText(description, L"desktopPictureLink"), c.desktopLink);
        EXPECT_EQ(MenuCaption(description, L"helpMenu"), c.help);
    }
}

// The screen's width comes first in every language; the seconds' unit follows the number as each writes it.
TEST(MainWindowTexts, LinesBuiltFromPartsPutThemWhereTheLanguageDoes) {
    // The seconds' unit needs care when editing: Korean joins it to the number, as in "7초", and
    // the Russian "с" is a Cyrillic letter that only looks like the Latin one.
    const struct {
        const wchar_t* tag;
        const wchar_t *size, *progress;
    } cases[] = {
        {L"en", L"The recommended image size should be 1920 x 1080px", L"Converting the picture... 7 s"},
        {L"de", L"Die empfohlene Bildgröße ist 1920 x 1080 Pixel", L"Bild wird konvertiert... 7 s"},
        {L"ru", L"Рекомендуемый размер изображения: 1920 x 1080 пикселей",
         L"Преобразование изображения... 7 с"},
        {L"ko", L"권장 이미지 크기는 1920 x 1080픽셀입니다", L"이미지를 변환하는 중... 7초"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.tag)));
        const SpokenLanguage spoken(c.tag);
        EXPECT_EQ(RecommendedSizeText({1920, 1080}), c.size);
        // ProgressText receives a text already looked up in the current language and adds the
        // seconds to it: 7 after "Converting the picture..." gives "Converting the picture... 7
        // s".
        EXPECT_EQ(ProgressText(Text(IDS_MAIN_CONVERTING), 7), c.progress);
    }
}

// The link's id stays what a click is told by; its words and the folder's quotes are the language's.
TEST(MainWindowTexts, TheBandsReasonsCarryTheirLinksInTheLanguageSpoken) {
    // The kind decides which link follows the reason. SwitchedOff gives the id "switchon" and
    // ResolutionPictures gives "setaside", the same in each language, while TooBig has no link and
    // its line ends right after the reason, without a trailing space.
    const struct {
        const wchar_t* tag;
        ReasonKind kind;
        const wchar_t* line;
    } cases[] = {
        {L"en", ReasonKind::SwitchedOff, L"Off. <a id=\"switchon\">Switch on</a>"},
        {L"en", ReasonKind::ResolutionPictures,
         L"Off. <a id=\"setaside\">Move them into \"Set aside by Brisvane\"</a>"},
        {L"en", ReasonKind::TooBig, L"Off."},
        {L"de", ReasonKind::SwitchedOff, L"Off. <a id=\"switchon\">Aktivieren</a>"},
        {L"de", ReasonKind::ResolutionPictures, L"Off. <a id=\"setaside\">In „Set aside by Brisvane“ verschieben</a>"},
        {L"ja", ReasonKind::ResolutionPictures, L"Off. <a id=\"setaside\">「Set aside by Brisvane」に移動する</a>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.tag)));
        const SpokenLanguage spoken(c.tag);
        // The reason's own words are passed in and come back unchanged, so "Off." stays English
        // even in the German and Japanese rows. Only the link's words differ, and within them the
        // folder's name is kept as it is.
        EXPECT_EQ(ReasonLine({c.kind, L"Off."}), c.line);
    }
}

} // namespace
