// Brisvane.exe end to end, in a Wine virtual desktop: what the user sees in its windows and message
// boxes, and what the registry and the system folder hold afterwards.
#include "background/InstallSteps.h"
#include "tests/LogonBackgroundTest.h"
#include "resources/resource.h"
#include "tests/TestSupport.h"
#include "tests/driver/Driver.h"
#include "tests/driver/GuiTest.h"

#include <gtest/gtest.h>

namespace {

const std::wstring kSaved = L"The new Windows logon background has been saved successfully.";
const std::wstring kRestored = L"The original logon background has been restored.";
// Every test starts from a machine where nothing was ever installed, not even the logon screen's key.
class Gui : public LogonBackgroundTest {
protected:
    void SetUp() override {
        LogonBackgroundTest::SetUp();
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, LogonBackgroundKey);
        ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, LogonBackgroundKey);
    }

    // The main window of a freshly started Brisvane.
    struct App : StartedProgram {
        using StartedProgram::StartedProgram;
        HWND Hint() const { return FindControl(main, L"Static", L"The recommended image size should be ", true); }
        // Presses a button and returns the message box it leads to.
        MessageBoxSeen Press(const wchar_t* caption) const {
            Click(Button(caption));
            return WaitForMessageBox(program);
        }
    };
};

TEST_F(Gui, MainWindowIsLaidOutAsDesigned) {
    App app;
    ASSERT_TRUE(app.main);
    ExpectFixedFrame(app.main, 694, 352);
    // In the middle of the desktop.
    RECT window;
    ::GetWindowRect(app.main, &window);
    EXPECT_NEAR(window.left + window.right, ::GetSystemMetrics(SM_CXSCREEN), 1);
    EXPECT_NEAR(window.top + window.bottom, ::GetSystemMetrics(SM_CYSCREEN), 1);

    ExpectPlaces(app.main, {
        {L"Static", L"Brisvane", {93, 11, 0, 0}},
        {L"Static", L"Change Windows 7 logon background image", {93, 40, 0, 0}},
        {L"Static", L"Select custom wallpaper image file:", {24, 112, 0, 0}},
        {L"Edit", L"", {24, 136, 24 + 440, 136 + 23}},
        {L"Button", L"...", {470, 135, 470 + 75, 135 + 25}},
        {L"SysLink", L"<a>Use the desktop picture</a>", {470, 112, 470 + 201, 112 + 17}},
        {L"Button", L"Apply", {550, 135, 550 + 121, 135 + 25}},
        {L"Button", L"Restore Original Image", {151, 292 + 16, 151 + 193, 292 + 16 + 25}},
        {L"Button", L"Exit", {24, 292 + 16, 24 + 121, 292 + 16 + 25}},
    });
    // The site's link at its place, or where the font makes its text too long for that, ending under Apply.
    const RECT link = ClientRectIn(FindControl(app.main, L"SysLink", L"<a>Visit us at www.quillmoth.com</a>"), app.main);
    EXPECT_EQ(link.top, 292 + 22);
    if (532 + link.right - link.left <= 694)
        EXPECT_EQ(link.left, 532);
    else
        EXPECT_EQ(link.right, 550 + 121);
    Screenshot(L"main-window");
    ::PostMessageW(app.main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(app.Ends());
}

TEST_F(Gui, HintNamesTheScreenSize) {
    const struct {
        int width, height;
    } screens[] = {{1366, 768}, {1920, 1080}};
    for (const auto& s : screens) {
        SCOPED_TRACE(s.width);
        ScreenSize size(s.width, s.height);
        ASSERT_TRUE(size.Changed());
        App app;
        ASSERT_TRUE(app.main);
        EXPECT_EQ(Narrow(Text(app.Hint())), Narrow(L"The recommended image size should be " + std::to_wstring(s.width) +
                                                   L" x " + std::to_wstring(s.height) + L"px"));
        Click(app.Button(L"Exit"));
        EXPECT_TRUE(app.Ends());
    }
}

TEST_F(Gui, ApplyInstallsARealImage) {
    PutOldBackground();
    App app;
    ASSERT_TRUE(app.main);
    SetText(app.FileBox(), Fixture(L"large.png"));
    Click(app.Button(L"Apply"));

    // While the converter runs: the commands that would start another install are off, and the
    // window still answers.
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowEnabled(app.Button(L"Apply")); }));
    EXPECT_FALSE(::IsWindowEnabled(app.Button(L"Restore Original Image")));
    EXPECT_FALSE(::IsWindowEnabled(app.Button(L"...")));
    DWORD_PTR ignored = 0;
    EXPECT_TRUE(::SendMessageTimeoutW(app.main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored));

    const MessageBoxSeen box = WaitForMessageBox(app.program);
    ExpectUserMessage(box, IDI_INFORMATION, kSaved);
    Screenshot(L"message-box");
    Dismiss(box);
    EXPECT_TRUE(::IsWindowEnabled(app.Button(L"Apply")));
    EXPECT_TRUE(::IsWindowEnabled(app.Button(L"Restore Original Image")));
    EXPECT_TRUE(::IsWindowEnabled(app.Button(L"...")));

    EXPECT_EQ(Switch().data, Dword(1));
    const std::string jpeg = ReadBytes(LogonBackgroundFile());
    ASSERT_GT(jpeg.size(), 2u);
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
    EXPECT_LE(jpeg.size(), 256000u);
    EXPECT_EQ(ReadBytes(ConvertedImageFile()), jpeg);
}

// Enter in the file box applies the picture it names, as in a dialog.
TEST_F(Gui, EnterInTheFileBoxApplies) {
    App app;
    ASSERT_TRUE(app.main);
    TypeText(app.main, Fixture(L"small.png"));
    ASSERT_TRUE(WaitUntil([&] { return Text(app.FileBox()) == Fixture(L"small.png"); }));
    PressKey(app.main, VK_RETURN);
    const MessageBoxSeen box = WaitForMessageBox(app.program);
    ExpectUserMessage(box, IDI_INFORMATION, kSaved);
    Dismiss(box);
    EXPECT_EQ(Switch().data, Dword(1));
    EXPECT_TRUE(app.Closes());
}

// What a message box covered is painted again whole once it goes: the status line below it, compared with
// a paint of its own.
TEST_F(Gui, StatusLineIsWholeAfterAMessageBox) {
    App app;
    ASSERT_TRUE(app.main);
    SetText(app.FileBox(), Fixture(L"small.png"));
    Click(app.Button(L"Apply"));
    const MessageBoxSeen box = WaitForMessageBox(app.program);
    Dismiss(box);
    const HWND status = FindControl(app.main, L"Static", L"Custom logon background: on", true);
    ASSERT_TRUE(status);
    RECT r;
    ::GetWindowRect(status, &r);
    // Settled: two looks a moment apart agree.
    std::vector<COLORREF> seen;
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<COLORREF> before = CaptureScreen(r);
        ::Sleep(200);
        seen = CaptureScreen(r);
        return seen == before;
    }));
    Screenshot(L"status-after-message-box");
    ::RedrawWindow(status, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_TRUE(PostedMessagesHandled(app.FileBox()));
    ::Sleep(200);
    EXPECT_TRUE(CaptureScreen(r) == seen) << "the status line was not painted whole: " << Narrow(Text(status));
    EXPECT_TRUE(app.Closes());
}

// The window tells a failure in a warning and keeps the file box; the text and outcome of every
// failure are checked on the install itself.
TEST_F(Gui, FailedApplyWarnsAndLeavesTheInstalledBackground) {
    const struct {
        const char* what;
        std::wstring fileBox;
        std::wstring message;
    } cases[] = {
        {"missing file", L"C:\\no such folder\\sea.png", L"The image file does not exist."},
        {"not an image", Fixture(L"notimage.png"),
         L"Failed to convert the image to JPG format in temp folder.\nnotimage.png is not a picture Brisvane can use: "
         L"it takes JPEG, PNG, GIF, BMP, TIFF, WebP and HEIC files."},
        {"too large to convert", Fixture(L"bomb.png"),
         L"The picture is 40000 x 40000 pixels, too large to convert: pictures of up to 250 megapixels and 65000 "
         L"pixels a side can be converted."},
    };
    App app;
    ASSERT_TRUE(app.main);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PutOldBackground();
        SetText(app.FileBox(), c.fileBox);
        const MessageBoxSeen box = app.Press(L"Apply");
        ExpectUserMessage(box, IDI_WARNING, c.message);
        Dismiss(box);
        EXPECT_EQ(ReadBytes(LogonBackgroundFile()), kOldBackground);
        EXPECT_EQ(Switch().data, Dword(0));
        EXPECT_EQ(Narrow(Text(app.FileBox())), Narrow(c.fileBox));
    }
}

TEST_F(Gui, RestoreUndoesAnInstallAndCanBeRepeated) {
    App app;
    ASSERT_TRUE(app.main);
    SetText(app.FileBox(), Fixture(L"small.png"));
    MessageBoxSeen box = app.Press(L"Apply");
    ExpectUserMessage(box, IDI_INFORMATION, kSaved);
    Dismiss(box);
    ASSERT_EQ(Switch().data, Dword(1));
    const std::string converted = ReadBytes(ConvertedImageFile());
    ASSERT_FALSE(converted.empty());

    for (const char* run : {"first restore", "second restore"}) {
        SCOPED_TRACE(run);
        box = app.Press(L"Restore Original Image");
        ExpectUserMessage(box, IDI_INFORMATION, kRestored);
        Dismiss(box);
        EXPECT_EQ(Switch().type, static_cast<DWORD>(REG_DWORD));
        EXPECT_EQ(Switch().data, Dword(0));
        EXPECT_FALSE(FileExists(LogonBackgroundFile()));
        EXPECT_TRUE(DirectoryExists(GetSystemDir() + L"oobe\\info\\backgrounds"));
        EXPECT_EQ(ReadBytes(ConvertedImageFile()), converted);
    }
}

TEST_F(Gui, RestoreWithNothingInstalledSwitchesTheBackgroundOff) {
    ASSERT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, LogonBackgroundKey));
    App app;
    ASSERT_TRUE(app.main);
    const MessageBoxSeen box = app.Press(L"Restore Original Image");
    ExpectUserMessage(box, IDI_INFORMATION, kRestored);
    Dismiss(box);
    EXPECT_EQ(Switch().type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(Switch().data, Dword(0));
}

TEST_F(Gui, BrowseDialogFillsTheFileBoxOnlyWhenConfirmed) {
    App app;
    ASSERT_TRUE(app.main);
    const std::wstring kept = L"C:\\kept\\sea.png";
    SetText(app.FileBox(), kept);

    Click(app.Button(L"..."));
    HWND dialog = app.program.WaitForWindow(L"#32770", L"Select image file...");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(::GetWindow(dialog, GW_OWNER), nullptr);
    // The common item dialog: a navigation pane, no read-only box, the pictures' filter.
    EXPECT_TRUE(FindControl(dialog, L"NamespaceTreeControl", L"", true));
    EXPECT_FALSE(FindControl(dialog, L"Button", L"Open as &read-only"));
    EXPECT_TRUE(FindControl(dialog, L"ComboBox", L"Image File"));
    Screenshot(L"open-dialog");
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));
    EXPECT_EQ(Narrow(Text(app.FileBox())), Narrow(kept));

    Click(app.Button(L"..."));
    dialog = app.program.WaitForWindow(L"#32770", L"Select image file...");
    ASSERT_TRUE(dialog);
    // The file name box of the dialog (cmb13, or edt1 in the older layout).
    HWND name = ::GetDlgItem(dialog, 0x47C);
    if (!name)
        name = ::GetDlgItem(dialog, 0x480);
    ASSERT_TRUE(name);
    SetText(name, Fixture(L"small.png"));
    ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));
    EXPECT_EQ(Narrow(Text(app.FileBox())), Narrow(Fixture(L"small.png")));
    Click(app.Button(L"Exit"));
    EXPECT_TRUE(app.Ends());
}

struct WayOfClosing {
    const char* what;
    void (*close)(HWND main);
};
const WayOfClosing kWaysOfClosing[] = {
    {"Exit button", [](HWND main) { Click(FindControl(main, L"Button", L"Exit")); }},
    {"File > Exit", [](HWND main) { ChooseMenuItem(main, IDM_EXIT); }},
    {"close box", [](HWND main) { ::PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0); }},
    {"WM_CLOSE", [](HWND main) { ::PostMessageW(main, WM_CLOSE, 0, 0); }},
};

TEST_F(Gui, EveryWayOfClosingEndsTheProgram) {
    for (const auto& way : kWaysOfClosing) {
        SCOPED_TRACE(way.what);
        App app;
        ASSERT_TRUE(app.main);
        way.close(app.main);
        EXPECT_TRUE(app.Ends());
    }
}

// A copy of the program whose converter takes two minutes on any picture, and then fails.
struct ProgramWithASlowConverter {
    TempFolder folder{L"slow-converter"};
    ProgramWithASlowConverter() {
        ::CopyFileW(ProgramUnderTest().c_str(), Exe().c_str(), FALSE);
        ::CreateDirectoryW((folder.Path() + L"library").c_str(), nullptr);
        ::CopyFileW((BuildFolder() + L"tests\\StandInConverter.exe").c_str(),
                    (folder.Path() + L"library\\convert.exe").c_str(), FALSE);
        WriteBytes(folder.Path() + L"library\\standin.txt", "none 120000");
    }
    std::wstring Exe() const { return folder.Path() + L"Brisvane.exe"; }
};

// Applies a picture and waits until the converter works on it: Apply has become Cancel, and the hint's
// place tells what is going on.
::testing::AssertionResult ConversionRuns(const StartedProgram& app) {
    SetText(app.FileBox(), Fixture(L"small.png"));
    Click(app.Button(L"Apply"));
    if (!WaitUntil([&] { return app.Button(L"Cancel") && CountProcesses(L"convert.exe") == 1; }))
        return ::testing::AssertionFailure() << "no conversion started";
    const HWND progress = FindControl(app.main, L"Static", L"Converting the picture... ", true);
    if (!progress || !::IsWindowVisible(progress))
        return ::testing::AssertionFailure() << "the window does not tell that it converts";
    const HWND bar = FindControl(app.main, L"msctls_progress32", L"");
    if (!bar || !::IsWindowVisible(bar))
        return ::testing::AssertionFailure() << "no progress bar";
    if (::IsWindowEnabled(app.Button(L"Restore Original Image")) || ::IsWindowEnabled(app.Button(L"...")))
        return ::testing::AssertionFailure() << "Restore or browse can be used during the conversion";
    return ::testing::AssertionSuccess();
}

// Cancel, with its button or Esc, ends the converter at once; the installed background stays.
TEST_F(Gui, CancelDuringAConversionEndsItAndKeepsTheInstalledBackground) {
    const ProgramWithASlowConverter slow;
    const struct {
        const char* what;
        void (*cancel)(const StartedProgram& app);
    } ways[] = {
        {"Cancel button", [](const StartedProgram& app) { Click(app.Button(L"Cancel")); }},
        {"Esc", [](const StartedProgram& app) { PressKey(app.main, VK_ESCAPE); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        PutOldBackground();
        App app(slow.Exe());
        ASSERT_TRUE(app.main);
        ASSERT_TRUE(ConversionRuns(app));
        Screenshot(L"converting");
        way.cancel(app);
        const MessageBoxSeen box = WaitForMessageBox(app.program);
        ExpectUserMessage(box, IDI_WARNING, L"The conversion was cancelled.");
        EXPECT_EQ(CountProcesses(L"convert.exe"), 0);
        Dismiss(box);
        EXPECT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(app.Button(L"Apply")) != FALSE; }));
        ExpectOldBackgroundKept();
        ExpectNothingLeftInTheTemporaryFolder();
        EXPECT_TRUE(app.Closes());
    }
}

// The control with the focus goes off once the conversion runs: the focus moves to Cancel, so that Enter
// still reaches a control, and cancels.
TEST_F(Gui, FocusOfAControlThatGoesOffMovesToCancel) {
    const ProgramWithASlowConverter slow;
    PutOldBackground();
    App app(slow.Exe());
    ASSERT_TRUE(app.main);
    SetText(app.FileBox(), Fixture(L"small.png"));
    const HWND browse = app.Button(L"...");
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(app.main) == app.FileBox(); }));
    PressKey(app.main, VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(app.main) == browse; }));
    // Apply's click as the button tells it, which leaves the focus where it is.
    const HWND apply = app.Button(L"Apply");
    ::PostMessageW(app.main, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(apply), BN_CLICKED), reinterpret_cast<LPARAM>(apply));
    ASSERT_TRUE(WaitUntil([&] { return app.Button(L"Cancel") && CountProcesses(L"convert.exe") == 1; }));
    EXPECT_FALSE(::IsWindowEnabled(browse));
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(app.main) == app.Button(L"Cancel"); }));
    PressKey(app.main, VK_RETURN);
    const MessageBoxSeen box = WaitForMessageBox(app.program);
    ExpectUserMessage(box, IDI_WARNING, L"The conversion was cancelled.");
    Dismiss(box);
    ExpectOldBackgroundKept();
    EXPECT_TRUE(app.Closes());
}

// However it is asked for, a close during a conversion cancels it and the program ends, nothing lost.
TEST_F(Gui, ClosingDuringAConversionCancelsItAndEnds) {
    const ProgramWithASlowConverter slow;
    for (const auto& way : kWaysOfClosing) {
        SCOPED_TRACE(way.what);
        PutOldBackground();
        App app(slow.Exe());
        ASSERT_TRUE(app.main);
        ASSERT_TRUE(ConversionRuns(app));
        way.close(app.main);
        EXPECT_TRUE(app.Ends());
        EXPECT_EQ(CountProcesses(L"convert.exe"), 0);
        ExpectOldBackgroundKept();
        ExpectNothingLeftInTheTemporaryFolder();
    }
}

// Beside a command-line run that converts, an Apply waits for it and says so; a close then ends the
// program at once and leaves that run to go on, its converter untouched.
TEST_F(Gui, ClosingWhileWaitingForACommandLineRunEndsAndLeavesThatRun) {
    const ProgramWithASlowConverter slow;
    const std::wstring console = slow.folder.Path() + L"Brisvane.com";
    ::CopyFileW((GetProgramFolder() + L"Brisvane.com").c_str(), console.c_str(), FALSE);
    PutOldBackground();
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(StartProcess(nullptr, L"\"" + console + L"\" /apply \"" + Fixture(L"small.png") + L"\"", FALSE,
                             CREATE_NO_WINDOW, slow.folder.Path().c_str(), startup, info));
    const UniqueKernelHandle script(info.hProcess), scriptThread(info.hThread);
    ASSERT_TRUE(WaitUntil([] { return CountProcesses(L"convert.exe") == 1; }));
    {
        App app(slow.Exe());
        ASSERT_TRUE(app.main);
        SetText(app.FileBox(), Fixture(L"small.png"));
        Click(app.Button(L"Apply"));
        EXPECT_TRUE(WaitUntil([&] {
            const HWND waiting =
                FindControl(app.main, L"Static", L"Waiting for another install or restore to finish... ", true);
            return waiting && ::IsWindowVisible(waiting);
        }));
        ::PostMessageW(app.main, WM_CLOSE, 0, 0);
        EXPECT_TRUE(app.Ends());
    }
    EXPECT_EQ(::WaitForSingleObject(script.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the script's run ended";
    EXPECT_EQ(CountProcesses(L"convert.exe"), 1);
    ::TerminateProcess(script.Get(), 1);
    ::WaitForSingleObject(script.Get(), TimeLimit(10000));
    EXPECT_TRUE(WaitUntil([] { return CountProcesses(L"convert.exe") == 0; }));
    ExpectOldBackgroundKept();
}

// A close asked for while an install's message shows waits until the message was read, however it is
// asked for.
TEST_F(Gui, ClosingWhileTheOutcomeShowsWaitsForItToBeRead) {
    for (const auto& way : kWaysOfClosing) {
        SCOPED_TRACE(way.what);
        App app;
        ASSERT_TRUE(app.main);
        SetText(app.FileBox(), Fixture(L"small.png"));
        const MessageBoxSeen box = app.Press(L"Apply");
        ExpectUserMessage(box, IDI_INFORMATION, kSaved);
        way.close(app.main);
        ASSERT_TRUE(PostedMessagesHandled(app.FileBox()));
        EXPECT_TRUE(::IsWindowVisible(box.window)) << "the message went unread";
        Dismiss(box);
        EXPECT_TRUE(app.Ends());
        EXPECT_EQ(Switch().data, Dword(1));
        EXPECT_EQ(ReadBytes(LogonBackgroundFile()), ReadBytes(ConvertedImageFile()));
    }
}

// A copy of the program whose badge picture is damaged: the error reaches the default error handler
// while the window is created, and start-up goes on.
TEST_F(Gui, ErrorAtStartUpIsShownAndTheProgramGoesOn) {
    TempFolder dir(L"damaged");
    const std::wstring exe = dir.Path() + L"Brisvane.exe";
    ASSERT_TRUE(::CopyFileW(ProgramUnderTest().c_str(), exe.c_str(), FALSE));
    {
        HANDLE update = ::BeginUpdateResourceW(exe.c_str(), FALSE);
        ASSERT_TRUE(update);
        char damaged[] = "not a picture";
        ASSERT_TRUE(::UpdateResourceW(update, MAKEINTRESOURCEW(10), MAKEINTRESOURCEW(101),
                                      MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), damaged, sizeof(damaged)));
        ASSERT_TRUE(::EndUpdateResourceW(update, FALSE));
    }
    RunningProgram program(exe);
    const MessageBoxSeen box = WaitForMessageBox(program);
    ASSERT_TRUE(box.window);
    // The last character "e" sorts after ".", so the handler adds one.
    EXPECT_EQ(Narrow(box.text), "The picture of imgFacebookLike is not a valid PNG image.");
    EXPECT_EQ(box.icon, IDI_ERROR);
    EXPECT_EQ(box.owner, nullptr); // no window was active yet
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
    Dismiss(box);
    const HWND main = program.MainWindow();
    ASSERT_TRUE(main);
    EXPECT_TRUE(FindControl(main, L"Button", L"Apply"));
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    DWORD code = 1;
    EXPECT_TRUE(program.WaitForExit(20000, &code));
    EXPECT_EQ(code, 0u);
}

// A program that crashes ends at once, no debugger holding it, and the driver stops waiting for it.
TEST(Harness, CrashedProgramEndsAtOnce) {
    RunningProgram program(BuildFolder() + L"tests\\Crash.exe");
    EXPECT_FALSE(program.MainWindow());
    DWORD code = 0;
    EXPECT_TRUE(program.WaitForExit(20000, &code));
    EXPECT_NE(code, 0u);
}

} // namespace
