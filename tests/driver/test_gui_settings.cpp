// The settings dialog and its stored preference, end to end.
#include "background/Rotation.h"
#include "background/TaskProgram.h"
#include "resources/resource.h"
#include "tests/TestSupport.h"
#include "tests/driver/Driver.h"
#include "tests/driver/GuiTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <shlobj.h>

namespace {

constexpr wchar_t kKey[] = L"Software\\Quillmoth\\Brisvane";
constexpr wchar_t kValue[] = L"cbxNotifyOnNewVersion";
constexpr wchar_t kBoxText[] = L"Notify me when a new version is available";

RawValue Stored() { return ReadRawValue(HKEY_LOCAL_MACHINE, kKey, kValue); }

bool IsChecked(HWND box) { return ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

class Settings : public ::testing::Test {
protected:
    void SetUp() override { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth"); }
    void TearDown() override { ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth"); }

    static void Seed(DWORD type, const std::string& data) { SetRawValue(HKEY_LOCAL_MACHINE, kKey, kValue, type, data); }

    static HWND Box(HWND dialog) { return FindControl(dialog, L"Button", kBoxText); }
    static bool Hidden(HWND window) {
        return WaitUntil([&] { return !::IsWindowVisible(window); }, 10000);
    }
};

TEST_F(Settings, StoredPreferenceIsLoadedAtStartUp) {
    // Numbers are seeded shorter than 4 bytes where that shows whether the program wrote them back.
    const struct {
        const char* what;
        bool seeded;
        std::string stored;
        bool checked;
        std::string after;
    } cases[] = {
        {"absent", false, "", true, ""},
        {"0", true, std::string(2, '\0'), false, Dword(0)},
        {"1", true, std::string("\1\0\0", 3), true, std::string("\1\0\0", 3)},
        {"7", true, Dword(7), true, Dword(7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth");
        if (c.seeded)
            Seed(REG_DWORD, c.stored);
        StartedProgram app;
        const HWND main = app.main;
        ASSERT_TRUE(main);
        const HWND dialog = app.OpenSettings();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(IsChecked(Box(dialog)), c.checked);
        EXPECT_EQ(Stored().exists, c.seeded);
        EXPECT_EQ(Stored().data, c.after);
        EXPECT_EQ(Stored().type, c.seeded ? static_cast<DWORD>(REG_DWORD) : static_cast<DWORD>(REG_NONE));
        Click(FindControl(dialog, L"Button", L"OK"));
        EXPECT_TRUE(Hidden(dialog));
        EXPECT_TRUE(app.Closes());
    }
}

TEST_F(Settings, UnreadableValueShowsTheErrorAndStartUpGoesOn) {
    const struct {
        const char* what;
        DWORD type;
        std::string data;
        const wchar_t* message;
    } cases[] = {
        {"one-character text", REG_SZ, std::string("0\0\0\0", 4), L"Invalid data type for 'cbxNotifyOnNewVersion'"},
        {"longer text", REG_SZ, std::string("0\0f\0f\0\0\0", 8), L"Failed to get data for 'cbxNotifyOnNewVersion'"},
        {"8-byte number", REG_QWORD, std::string(8, '\0'), L"Failed to get data for 'cbxNotifyOnNewVersion'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth");
        Seed(c.type, c.data);
        StartedProgram app;
        const MessageBoxSeen box = WaitForMessageBox(app.program);
        ASSERT_TRUE(box.window);
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.icon, IDI_ERROR);
        EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
        Dismiss(box);
        const HWND main = app.main;
        ASSERT_TRUE(main);
        const HWND dialog = app.OpenSettings();
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(IsChecked(Box(dialog)));
        EXPECT_EQ(Stored().type, c.type); // left as it was
        ::PostMessageW(dialog, WM_CLOSE, 0, 0);
        EXPECT_TRUE(Hidden(dialog));
        EXPECT_TRUE(app.Closes());
    }
}

// A click that cannot be stored is not lost silently: the user is told, once a run.
TEST_F(Settings, ClickThatCannotBeStoredIsToldOnce) {
    const UnopenableKeysBelow unopenable(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth");
    StartedProgram app;
    const HWND main = app.main;
    ASSERT_TRUE(main);
    const HWND dialog = app.OpenSettings();
    ASSERT_TRUE(dialog);
    const HWND box = Box(dialog);
    Click(box);
    const MessageBoxSeen told = WaitForMessageBox(app.program);
    ExpectUserMessage(told, IDI_WARNING,
                      L"The setting could not be saved: the registry key HKEY_LOCAL_MACHINE\\Software\\Quillmoth\\"
                      L"Brisvane can be neither opened nor created. It applies until Brisvane is closed.");
    Dismiss(told);
    EXPECT_FALSE(IsChecked(box)); // the click counts for this run
    Click(box);
    ASSERT_TRUE(WaitUntil([&] { return IsChecked(box); }));
    // The click is being handled once the box is checked; a message sent after it is handled either in
    // a message box's loop or once the click's handler has returned, so by then a box would be there.
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
    EXPECT_FALSE(app.program.HasWindowNow(L"#32770", L"Brisvane"));
    EXPECT_FALSE(Stored().exists);
    Click(FindControl(dialog, L"Button", L"OK"));
    EXPECT_TRUE(app.Closes());
}

TEST_F(Settings, EveryClickIsStoredAtOnceAndClosingKeepsIt) {
    StartedProgram app;
    const HWND main = app.main;
    ASSERT_TRUE(main);
    HWND dialog = app.OpenSettings();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(Stored().exists); // nothing stored until the box changes
    EXPECT_FALSE(::IsWindowEnabled(main)); // shown modally

    // Centred on the main window.
    RECT m, d;
    ::GetWindowRect(main, &m);
    ::GetWindowRect(dialog, &d);
    EXPECT_NEAR(d.left + d.right, m.left + m.right, 2);
    EXPECT_NEAR(d.top + d.bottom, m.top + m.bottom, 2);
    ExpectFixedFrame(dialog, 476, 448);

    Click(Box(dialog)); // creates the key on first use
    EXPECT_TRUE(WaitUntil([] { return Stored().data == Dword(0); }));
    EXPECT_EQ(Stored().type, static_cast<DWORD>(REG_DWORD));
    Click(Box(dialog));
    EXPECT_TRUE(WaitUntil([] { return Stored().data == Dword(1); }));
    Click(Box(dialog));
    EXPECT_TRUE(WaitUntil([] { return Stored().data == Dword(0); }));

    // The border icon closes without undoing anything: there is no Cancel.
    ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(Hidden(dialog));
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(main) != FALSE; }));
    EXPECT_EQ(Stored().data, Dword(0));

    dialog = app.OpenSettings();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(IsChecked(Box(dialog)));
    // The keyboard changes it too.
    ::PostMessageW(Box(dialog), WM_KEYDOWN, VK_SPACE, 0);
    ::PostMessageW(Box(dialog), WM_KEYUP, VK_SPACE, 0xC0000001);
    EXPECT_TRUE(WaitUntil([] { return Stored().data == Dword(1); }));
    Click(FindControl(dialog, L"Button", L"OK"));
    EXPECT_TRUE(Hidden(dialog));
    EXPECT_TRUE(app.Closes());
}

// The placement chosen in Settings is stored at once, and the file box's preview follows it: on the 16:9
// desktop the 4:3 circle.png fills the box (its circle taller than when stretched) or shows whole on bars
// (its red corner away from the box's edge).
TEST_F(Settings, PlacementIsStoredAndThePreviewFollowsIt) {
    StartedProgram app;
    ASSERT_TRUE(app.main);
    SetText(app.FileBox(), Fixture(L"circle.png"));
    const auto picture = [&] { return ::ChildWindowFromPointEx(app.main, {24 + 80, 193 + 45}, CWP_SKIPINVISIBLE); };
    ASSERT_TRUE(WaitUntil([&] { return Text(picture()) == L"Preview"; }, 10000));
    const auto colourAt = [&](int x, int y) {
        RECT r;
        ::GetWindowRect(picture(), &r);
        const WindowDc screen(nullptr);
        return ::GetPixel(screen.Get(), r.left + x, r.top + y);
    };
    const auto white = [](COLORREF c) { return GetRValue(c) > 220 && GetGValue(c) > 220 && GetBValue(c) > 220; };
    const auto red = [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60; };
    // Stretched: the circle is flat, the red corner at the box's edge.
    EXPECT_TRUE(WaitUntil([&] { return red(colourAt(4, 4)) && !white(colourAt(81, 9)); }, 10000));

    const struct {
        const wchar_t* button;
        DWORD stored;
        std::function<bool()> shown;
        const wchar_t* screenshot;
    } choices[] = {
        {L"Fill the screen, cutting off what does not fit", 1, [&] { return white(colourAt(81, 9)); }, L"preview-fill"},
        {L"Show the whole picture, on bars in a colour of its edges", 2,
         [&] { return !red(colourAt(4, 4)) && red(colourAt(28, 6)); }, L"preview-fit"},
    };
    for (const auto& choice : choices) {
        SCOPED_TRACE(Narrow(choice.button));
        const HWND dialog = app.OpenSettings();
        ASSERT_TRUE(dialog);
        Click(FindControl(dialog, L"Button", choice.button));
        EXPECT_TRUE(WaitUntil([&] { return ReadRawValue(HKEY_LOCAL_MACHINE, kKey, L"Placement").data == Dword(choice.stored); }));
        if (choice.stored == 2)
            Screenshot(L"settings-placement");
        Click(FindControl(dialog, L"Button", L"OK"));
        ASSERT_TRUE(Hidden(dialog));
        EXPECT_TRUE(WaitUntil(choice.shown, 10000));
        Screenshot(choice.screenshot);
    }
    EXPECT_TRUE(app.Closes());
}

// Windows 10 and 11 have no pictures for other screen shapes; from 1903 their sign-in screen blurs, and
// Settings offers the sharp picture in the every-shape box's place. Windows 7 shows the every-shape box.
TEST_F(Settings, SharpSignInIsOfferedOnWindows10AndStored) {
    const wchar_t kSharp[] = L"Show the picture sharp on the sign-in screen (no blur)";
    const wchar_t kAllShapes[] = L"Also make a picture for every other screen shape";
    for (const wchar_t* version : {L"win7", L"win10", L"win11"}) {
        SCOPED_TRACE(Narrow(version));
        const TellsWindows windows(L"Brisvane.exe", version);
        const bool lockScreen = std::wstring(version) != L"win7";
        StartedProgram app;
        ASSERT_TRUE(app.main);
        const HWND dialog = app.OpenSettings();
        ASSERT_TRUE(dialog);
        const HWND sharp = FindControl(dialog, L"Button", kSharp), shapes = FindControl(dialog, L"Button", kAllShapes);
        ASSERT_TRUE(sharp && shapes);
        EXPECT_EQ(::IsWindowVisible(sharp) != FALSE, lockScreen);
        EXPECT_EQ(::IsWindowVisible(shapes) != FALSE, !lockScreen);
        if (lockScreen) {
            Click(sharp);
            EXPECT_TRUE(WaitUntil([] { return ReadRawValue(HKEY_LOCAL_MACHINE, kKey, L"SharpSignIn").data == Dword(1); }));
            EXPECT_TRUE(IsChecked(sharp));
            if (std::wstring(version) == L"win10")
                Screenshot(L"settings-windows10-sharp");
            Click(sharp);
            EXPECT_TRUE(WaitUntil([] { return ReadRawValue(HKEY_LOCAL_MACHINE, kKey, L"SharpSignIn").data == Dword(0); }));
        }
        Click(FindControl(dialog, L"Button", L"OK"));
        EXPECT_TRUE(Hidden(dialog));
        EXPECT_TRUE(app.Closes());
    }
}

// The folder for a new picture at each sign-in takes effect with OK: the task is made and the main
// window's band tells of it; a folder without pictures is refused with the dialog still open; an emptied
// box removes the task.
TEST_F(Settings, RotationFolderTakesEffectWithOk) {
    StopRotation();
    const TempFolder pictures(L"rotation");
    ::CopyFileW(Fixture(L"red.jpg").c_str(), (pictures.Path() + L"sea.jpg").c_str(), FALSE);
    ::CopyFileW(Fixture(L"small.png").c_str(), (pictures.Path() + L"tree.png").c_str(), FALSE);
    const std::wstring folder = pictures.Path().substr(0, pictures.Path().size() - 1);
    const TempFolder texts(L"texts");
    WriteBytes(texts.Path() + L"notes.txt", "no picture");
    StartedProgram app;
    ASSERT_TRUE(app.main);
    HWND dialog = app.OpenSettings();
    ASSERT_TRUE(dialog);
    const auto box = [&] { return FindControl(dialog, L"Edit", L"", true); };
    const auto ok = [&] { Click(FindControl(dialog, L"Button", L"OK")); };
    // It names what the task runs: the copy in Program Files, never the program where it was unpacked.
    EXPECT_TRUE(FindControl(dialog, L"Static", L"The task runs " + InstalledTaskProgram() + L"."));

    SetText(box(), texts.Path());
    ok();
    const MessageBoxSeen refused = WaitForMessageBox(app.program);
    EXPECT_EQ(refused.icon, IDI_WARNING);
    EXPECT_EQ(Narrow(refused.text), Narrow(L"The folder " + texts.Path().substr(0, texts.Path().size() - 1) +
                                           L" holds no picture Brisvane can use: it takes JPEG, PNG, GIF, BMP, TIFF, "
                                           L"WebP and HEIC files."));
    Dismiss(refused);
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_FALSE(ReadRotationTask().exists);

    SetText(box(), folder);
    Click(FindControl(dialog, L"Button", L"Shuffled, each shown once before any is shown again"));
    Screenshot(L"settings-rotation");
    ok();
    const MessageBoxSeen started = WaitForMessageBox(app.program);
    EXPECT_EQ(started.icon, IDI_INFORMATION);
    EXPECT_TRUE(Narrow(started.text).find("The logon picture will change at each sign-in, to the next picture of the "
                                          "folder " + Narrow(folder) + " (shuffled). Next: ") == 0)
        << Narrow(started.text);
    Dismiss(started);
    EXPECT_TRUE(Hidden(dialog));
    EXPECT_TRUE(ReadRotationTask().exists);
    // It runs the copy in Program Files, which the dialog names, not the program where it was unpacked.
    EXPECT_EQ(ReadRotation().program, InstalledTaskProgram());
    const std::wstring exe = ProgramUnderTest();
    EXPECT_EQ(ReadBytes(InstalledTaskProgram()), ReadBytes(exe.substr(0, exe.find_last_of(L'\\') + 1) + L"Brisvane.com"));
    // The band says where the pictures come from and which is next.
    const std::wstring next = ReadRotation().next;
    EXPECT_TRUE(next == L"sea.jpg" || next == L"tree.png") << Narrow(next);
    const std::wstring line = L"Changes at each sign-in, from " + folder + L" (shuffled); next: " + next + L".\n";
    const auto band = [&] {
        HWND link = nullptr;
        while ((link = ::FindWindowExW(app.main, link, L"SysLink", nullptr)) != nullptr)
            if (Text(link) != L"<a>Use the desktop picture</a>")
                return Unwrapped(Text(link));
        return std::wstring();
    };
    EXPECT_TRUE(WaitUntil([&] { return band().rfind(line, 0) == 0; }, 10000)) << Narrow(band());
    Screenshot(L"main-window-rotation");

    // Emptied, the rotation stops.
    dialog = app.OpenSettings();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Text(box()), folder);
    EXPECT_TRUE(IsChecked(FindControl(dialog, L"Button", L"Shuffled, each shown once before any is shown again")));
    SetText(box(), L"");
    ok();
    const MessageBoxSeen stopped = WaitForMessageBox(app.program);
    EXPECT_EQ(Narrow(stopped.text), "The logon picture no longer changes at each sign-in.");
    Dismiss(stopped);
    EXPECT_TRUE(Hidden(dialog));
    EXPECT_FALSE(ReadRotationTask().exists);
    EXPECT_TRUE(app.Closes());
}

// The rotation takes effect with OK only: left with Esc or the close box, the dialog stores nothing,
// makes no task, and shows the stored rotation when it opens again. The dialog's texts fit it, also
// when the task runs a program of a long path.
TEST_F(Settings, RotationLeftWithEscOrTheCloseBoxStaysAsItWas) {
    StopRotation();
    const TempFolder stored(L"stored-rotation"), typed(L"typed-rotation");
    ::CopyFileW(Fixture(L"red.jpg").c_str(), (typed.Path() + L"sea.jpg").c_str(), FALSE);
    const std::wstring storedFolder = stored.Path().substr(0, stored.Path().size() - 1);
    std::wstring program = L"C:\\Program Files (x86)\\";
    while (program.size() < 180)
        program += L"Deployment-Share-Mirror\\";
    program += L"Brisvane.com";
    SetRotationRecord(storedFolder, L"", program);
    // A folder of 200 characters with no picture in it.
    std::wstring empty = typed.Path() + L"Empty";
    while (empty.size() < 200)
        empty += L"\\Lofoten-Islands-Holiday-2026";
    ASSERT_EQ(::SHCreateDirectoryExW(nullptr, empty.c_str(), nullptr), ERROR_SUCCESS);
    StartedProgram app;
    ASSERT_TRUE(app.main);
    const struct {
        const char* what;
        std::function<void(HWND)> leave;
    } ways[] = {
        {"Esc", [](HWND dialog) { PressKey(dialog, VK_ESCAPE); }},
        {"the close box", [](HWND dialog) { ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    };
    const wchar_t kShuffled[] = L"Shuffled, each shown once before any is shown again";
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        const HWND dialog = app.OpenSettings();
        ASSERT_TRUE(dialog);
        const auto box = [&] { return FindControl(dialog, L"Edit", L"", true); };
        ExpectEveryTextFits(dialog, 96);
        // A message naming a long path shows it whole.
        SetText(box(), empty);
        Click(FindControl(dialog, L"Button", L"OK"));
        const MessageBoxSeen refused = WaitForMessageBox(app.program);
        ExpectMessageTextFits(refused);
        Dismiss(refused);
        SetText(box(), storedFolder);
        EXPECT_EQ(Text(box()), storedFolder);
        EXPECT_TRUE(IsChecked(FindControl(dialog, L"Button", L"In the order of their names")));
        SetText(box(), typed.Path());
        Click(FindControl(dialog, L"Button", kShuffled));
        ASSERT_TRUE(WaitUntil([&] { return IsChecked(FindControl(dialog, L"Button", kShuffled)); }));
        way.leave(dialog);
        EXPECT_TRUE(Hidden(dialog));
        ASSERT_TRUE(PostedMessagesHandled(app.FileBox()));
        EXPECT_FALSE(app.program.HasWindowNow(L"#32770", L"Brisvane")) << "a message box";
        const RotationRecord rotation = ReadRotation();
        EXPECT_EQ(rotation.folder, storedFolder);
        EXPECT_EQ(rotation.order, RotationOrder::ByName);
        EXPECT_FALSE(ReadRotationTask().exists);
    }
    EXPECT_TRUE(app.Closes());
    StopRotation();
}

// The items of a drop-down list, in its order.
std::vector<std::wstring> Items(HWND list) {
    std::vector<std::wstring> items;
    const LRESULT count = ::SendMessageW(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t item[128] = {};
        if (::SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < LRESULT{std::size(item)})
            ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
        items.emplace_back(item);
    }
    return items;
}

RawValue StoredLanguage() { return ReadRawValue(HKEY_LOCAL_MACHINE, kKey, L"Language"); }

constexpr wchar_t kLanguageNote[] = L"Brisvane speaks the chosen language the next time it starts.";

// The language takes effect at the next start: OK stores the chosen one's tag, which the list shows when
// the dialog opens again; Esc stores nothing; the first item, Windows' language, is no tag at all. The note
// under the list says so once the user chose another. The keyboard chooses: the list is the last stop
// before OK, where the focus starts.
TEST_F(Settings, LanguageChosenIsStoredWithOkForTheNextStart) {
    StartedProgram app;
    ASSERT_TRUE(app.main);
    const HWND dialog = app.OpenSettings();
    ASSERT_TRUE(dialog);
    const HWND list = FindControl(dialog, L"ComboBox", L"", true), note = FindControl(dialog, L"Static", kLanguageNote);
    ASSERT_TRUE(list && note);
    const std::vector<std::wstring> items = Items(list);
    ASSERT_EQ(items.size(), 14u);
    EXPECT_EQ(items[0], L"Windows display language (English)");
    EXPECT_EQ(items[1], L"English");
    EXPECT_EQ(items[2], L"Deutsch");
    EXPECT_EQ(items[3], L"Français");
    EXPECT_EQ(items[13], L"한국어");
    const auto choose = [&](WORD key, int presses, const std::wstring& shown) {
        PressKey(dialog, VK_TAB, {VK_SHIFT});
        EXPECT_TRUE(WaitUntil([&] { return FocusOf(dialog) == list; }));
        for (int i = 0; i < presses; ++i)
            PressKey(dialog, key);
        EXPECT_TRUE(WaitUntil([&] { return Text(list) == shown; })) << Narrow(Text(list));
    };
    const auto reopen = [&] {
        EXPECT_TRUE(Hidden(dialog));
        EXPECT_EQ(app.OpenSettings(), dialog);
        EXPECT_FALSE(::IsWindowVisible(note));
    };
    const auto ok = [&] { Click(FindControl(dialog, L"Button", L"OK")); };

    EXPECT_EQ(Text(list), items[0]);
    EXPECT_FALSE(::IsWindowVisible(note));
    choose(VK_DOWN, 2, L"Deutsch");
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(note) != FALSE; }));
    ExpectEveryTextFits(dialog, 96); // the form grew for the note
    Screenshot(L"settings-language");
    EXPECT_FALSE(StoredLanguage().exists); // only OK stores it
    ok();
    reopen();
    EXPECT_EQ(StoredLanguage().type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(StoredLanguage().data, TextData(L"de"));
    ExpectFixedFrame(dialog, 476, 448); // back to its design without the note
    EXPECT_EQ(Text(list), L"Deutsch");

    choose(VK_DOWN, 1, L"Français");
    PressKey(dialog, VK_ESCAPE);
    reopen();
    EXPECT_EQ(StoredLanguage().data, TextData(L"de"));
    EXPECT_EQ(Text(list), L"Deutsch");

    choose(VK_HOME, 1, items[0]);
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowVisible(note) != FALSE; }));
    ok();
    EXPECT_TRUE(Hidden(dialog));
    EXPECT_FALSE(StoredLanguage().exists);
    EXPECT_TRUE(app.Closes());
}

// A tag this version does not know (a later one's, say) shows as Windows' language, which the program then
// speaks, and OK leaves it stored while the user chooses no other.
TEST_F(Settings, UnknownLanguageShowsAsWindowsAndStaysStored) {
    SetRawValue(HKEY_LOCAL_MACHINE, kKey, L"Language", REG_SZ, TextData(L"xx"));
    StartedProgram app;
    ASSERT_TRUE(app.main);
    const HWND dialog = app.OpenSettings();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(Text(FindControl(dialog, L"ComboBox", L"", true)), L"Windows display language (English)");
    Click(FindControl(dialog, L"Button", L"OK"));
    EXPECT_TRUE(Hidden(dialog));
    EXPECT_EQ(StoredLanguage().data, TextData(L"xx"));
    EXPECT_TRUE(app.Closes());
}

} // namespace
