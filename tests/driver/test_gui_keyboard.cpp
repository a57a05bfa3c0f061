// The windows worked with the keyboard alone, as the user's keystrokes reach them: where the focus is,
// Tab and Shift+Tab, Space, Enter, Esc, and F10 or Alt for the menu bar.
#include "resources/resource.h"
#include "tests/TestSupport.h"
#include "tests/driver/Driver.h"
#include "tests/driver/GuiTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr wchar_t kSettingsKey[] = L"Software\\Quillmoth\\Brisvane";

// Until the focus is on `expected`; the name makes a failure readable.
::testing::AssertionResult FocusComesTo(HWND window, HWND expected) {
    if (WaitUntil([&] { return FocusOf(window) == expected; }))
        return ::testing::AssertionSuccess();
    const HWND focus = FocusOf(window);
    return ::testing::AssertionFailure() << "the focus is on \"" << Narrow(focus ? Text(focus) : L"(nothing)")
                                         << "\", not on \"" << Narrow(Text(expected)) << "\"";
}

class Keyboard : public ::testing::Test, protected StartedProgram {
protected:
    void SetUp() override { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth"); }
    void TearDown() override { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth"); }
};

TEST_F(Keyboard, MainWindowStartsInTheFileBoxAndTabGoesRoundInOrder) {
    ASSERT_TRUE(main);
    ASSERT_TRUE(FocusComesTo(main, FileBox()));
    TypeText(main, L"C:\\sea.png");
    EXPECT_TRUE(WaitUntil([&] { return Text(FileBox()) == L"C:\\sea.png"; })) << Narrow(Text(FileBox()));

    // The reading order, with the task's path first: type, browse or Apply; then the bottom panel and the
    // maker's link, and round through the desktop picture's link above the box to the box again. (The
    // band's links join after Apply when there are any.)
    const HWND desktopLink = FindControl(main, L"SysLink", L"<a>Use the desktop picture</a>");
    const std::vector<HWND> order = {Button(L"..."),
                                     Button(L"Apply"),
                                     Button(L"Restore Original Image"),
                                     Button(L"Exit"),
                                     FindControl(main, L"SysLink", L"<a>Visit us at www.quillmoth.com</a>"),
                                     desktopLink,
                                     FileBox()};
    for (HWND next : order) {
        PressKey(main, VK_TAB);
        ASSERT_TRUE(FocusComesTo(main, next));
    }
    // Back the other way: Shift+Tab from the box reaches the desktop picture's link.
    for (auto previous = order.rbegin() + 1; previous != order.rend(); ++previous) {
        PressKey(main, VK_TAB, {VK_SHIFT});
        ASSERT_TRUE(FocusComesTo(main, *previous));
    }
    PressKey(main, VK_TAB, {VK_SHIFT});
    EXPECT_TRUE(FocusComesTo(main, FileBox()));
    EXPECT_TRUE(Closes());
}

// Enter presses the focused button, also one on the bottom panel; after the message box it opens,
// the focus is back where it was.
TEST_F(Keyboard, EnterPressesTheFocusedButtonAndTheFocusComesBackAfterTheMessageBox) {
    ASSERT_TRUE(main);
    ASSERT_TRUE(FocusComesTo(main, FileBox()));
    for (int i = 0; i < 3; ++i)
        PressKey(main, VK_TAB);
    const HWND restore = Button(L"Restore Original Image");
    ASSERT_TRUE(FocusComesTo(main, restore));
    PressKey(main, VK_RETURN);
    const MessageBoxSeen box = WaitForMessageBox(program);
    ASSERT_TRUE(box.window);
    EXPECT_EQ(Narrow(box.text), "The original logon background has been restored.");
    PressKey(box.window, VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box.window); }));
    EXPECT_TRUE(FocusComesTo(main, restore));

    // Enter in the file box applies what it names, as Apply does: nothing here, which is told.
    for (int i = 0; i < 3; ++i)
        PressKey(main, VK_TAB, {VK_SHIFT});
    ASSERT_TRUE(FocusComesTo(main, FileBox()));
    PressKey(main, VK_RETURN);
    const MessageBoxSeen nothing = WaitForMessageBox(program);
    ASSERT_TRUE(nothing.window);
    EXPECT_EQ(Narrow(nothing.text), "The image file does not exist.");
    PressKey(nothing.window, VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(nothing.window); }));
    EXPECT_TRUE(FocusComesTo(main, FileBox()));
    EXPECT_TRUE(Closes());
}

// Tab goes from OK to the notify box, the placement's chosen button (the arrows choose another), the
// box for every screen shape, the rotation's folder and order and the language list; Space and the
// arrows store what they change at once.
TEST_F(Keyboard, SettingsStartAtOkTabReachesEveryChoiceAndKeysStoreThem) {
    ASSERT_TRUE(main);
    const HWND settings = OpenSettings();
    ASSERT_TRUE(settings);
    const HWND ok = FindControl(settings, L"Button", L"OK");
    const HWND box = FindControl(settings, L"Button", L"Notify me when a new version is available");
    const HWND stretch = FindControl(settings, L"Button", L"Stretch the picture to the screen");
    const HWND fill = FindControl(settings, L"Button", L"Fill the screen, cutting off what does not fit");
    const HWND allShapes = FindControl(settings, L"Button", L"Also make a picture for every other screen shape");
    const auto stored = [](const wchar_t* value) { return ReadRawValue(HKEY_LOCAL_MACHINE, kSettingsKey, value).data; };
    ASSERT_TRUE(FocusComesTo(settings, ok));
    PressKey(settings, VK_TAB);
    ASSERT_TRUE(FocusComesTo(settings, box));
    PressKey(settings, VK_SPACE);
    EXPECT_TRUE(WaitUntil([&] { return stored(L"cbxNotifyOnNewVersion") == Dword(0); }));
    EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    PressKey(settings, VK_TAB);
    ASSERT_TRUE(FocusComesTo(settings, stretch));
    PressKey(settings, VK_DOWN);
    ASSERT_TRUE(FocusComesTo(settings, fill));
    EXPECT_TRUE(WaitUntil([&] { return stored(L"Placement") == Dword(1); }));
    EXPECT_EQ(::SendMessageW(fill, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(::SendMessageW(stretch, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    PressKey(settings, VK_TAB);
    ASSERT_TRUE(FocusComesTo(settings, allShapes));
    PressKey(settings, VK_SPACE);
    EXPECT_TRUE(WaitUntil([&] { return stored(L"PicturesForAllShapes") == Dword(1); }));
    // Then the rotation's folder box, its "..." and the chosen order.
    const HWND folder = FindControl(settings, L"Edit", L"");
    const HWND byName = FindControl(settings, L"Button", L"In the order of their names");
    const HWND language = FindControl(settings, L"ComboBox", L"", true);
    for (const HWND next : {folder, FindControl(settings, L"Button", L"..."), byName, language, ok}) {
        PressKey(settings, VK_TAB);
        EXPECT_TRUE(FocusComesTo(settings, next));
    }
    // Back: to the chosen button, not the first of its group.
    PressKey(settings, VK_TAB, {VK_SHIFT});
    EXPECT_TRUE(FocusComesTo(settings, language));
    PressKey(settings, VK_TAB, {VK_SHIFT});
    EXPECT_TRUE(FocusComesTo(settings, byName));
    PressKey(settings, VK_TAB, {VK_SHIFT});
    PressKey(settings, VK_TAB, {VK_SHIFT});
    EXPECT_TRUE(FocusComesTo(settings, folder));
    PressKey(settings, VK_TAB, {VK_SHIFT});
    EXPECT_TRUE(FocusComesTo(settings, allShapes));
    PressKey(settings, VK_TAB, {VK_SHIFT});
    EXPECT_TRUE(FocusComesTo(settings, fill));
    PressKey(settings, VK_TAB, {VK_SHIFT});
    EXPECT_TRUE(FocusComesTo(settings, box));

    // Esc closes it as any dialog; the main window has its focus back.
    PressKey(settings, VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(settings); }));
    EXPECT_TRUE(FocusComesTo(main, FileBox()));
    // Shown again, it starts at OK again.
    ASSERT_EQ(OpenSettings(), settings);
    EXPECT_TRUE(FocusComesTo(settings, ok));
    PressKey(settings, VK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(settings); }));
    EXPECT_TRUE(Closes());
}

TEST_F(Keyboard, F10AndAltReachTheMenuBar) {
    ASSERT_TRUE(main);
    ASSERT_TRUE(FocusComesTo(main, FileBox()));
    for (const WORD key : {WORD{VK_F10}, WORD{VK_MENU}}) {
        SCOPED_TRACE(key == VK_F10 ? "F10" : "Alt");
        PressKey(main, key);
        EXPECT_TRUE(WaitUntil([&] { return InMenuMode(main); }));
        PressKey(main, VK_ESCAPE);
        EXPECT_TRUE(WaitUntil([&] { return !InMenuMode(main); }));
        EXPECT_TRUE(FocusComesTo(main, FileBox()));
    }
    EXPECT_TRUE(Closes());
}

} // namespace
