// The band of the main window that shows what the logon screen will show and why it might not, from
// machines prepared as users find them, and the actions it offers.
#include "background/LockScreen.h"
#include "background/LogonState.h"
#include "tests/LogonBackgroundTest.h"
#include "tests/RunProgram.h"
#include "tests/driver/Driver.h"
#include "tests/driver/GuiTest.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

const std::wstring kNothingInstalled = L"Custom logon background: off; installed picture: none, the stock picture shows";
const std::wstring kStockPicture = L"Stock picture: no custom background is installed";
const wchar_t kPolicyKey[] = L"Software\\Policies\\Microsoft\\Windows\\System";

// A real JPEG as the installed picture.
void InstallPicture(const std::wstring& fixture, bool switchOn) {
    MakeBackgroundsFolder();
    ASSERT_TRUE(::CopyFileW(Fixture(fixture).c_str(), LogonBackgroundFile().c_str(), FALSE));
    SetRawValue(HKEY_LOCAL_MACHINE, LogonBackgroundKey, LogonBackgroundValue, REG_DWORD, Dword(switchOn ? 1 : 0),
                KEY_WOW64_64KEY);
}

std::string Bytes(const std::wstring& fixture) { return std::to_string(ReadBytes(Fixture(fixture)).size()); }

void SetText(const std::wstring& key, const std::wstring& name, const std::wstring& text, REGSAM view = 0) {
    SetRawValue(HKEY_LOCAL_MACHINE, key, name, REG_SZ, TextData(text), view);
}

// Nothing of the lock screen's set, as on a machine where nobody set it.
void ForgetLockScreen() {
    UniqueKey k;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                        KEY_ALL_ACCESS | KEY_WOW64_64KEY, k.Receive()) == ERROR_SUCCESS)
        ::RegDeleteTreeW(k.Get(), L"PersonalizationCSP");
    ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, PersonalizationPolicyKey, PolicyPictureValue);
}

class LogonState : public LogonBackgroundTest {
protected:
    // The main window and its band.
    struct App : StartedProgram {
        HWND Picture() const {
            // The picture's text changes with what it shows; its place does not.
            return ::ChildWindowFromPointEx(main, {24 + 80, 193 + 45}, CWP_SKIPINVISIBLE);
        }
        HWND Status() const {
            for (const wchar_t* start : {L"Custom logon background: ", L"This is Windows 8", L"Lock screen picture: "})
                if (const HWND status = FindControl(main, L"Static", start, true))
                    return status;
            return nullptr;
        }
        // The band's links: the one beside the file box is not among them.
        HWND Reasons() const {
            HWND link = nullptr;
            while ((link = ::FindWindowExW(main, link, L"SysLink", nullptr)) != nullptr)
                if (link != DesktopLink())
                    return link;
            return nullptr;
        }
        HWND DesktopLink() const { return FindControl(main, L"SysLink", L"<a>Use the desktop picture</a>"); }
        std::wstring ReasonsShown() const {
            const HWND reasons = Reasons();
            return reasons && ::IsWindowVisible(reasons) ? Unwrapped(Text(reasons)) : L"";
        }
        // The colour on the screen at a point of the picture box, from its left edge and middle.
        COLORREF PictureColour(int x) const {
            RECT r;
            ::GetWindowRect(Picture(), &r);
            return PictureColourAt(x, (r.bottom - r.top) / 2);
        }
        // The colour on the screen at a point of the picture box, from its top left corner.
        COLORREF PictureColourAt(int x, int y) const {
            ::SetForegroundWindow(main);
            RECT r;
            ::GetWindowRect(Picture(), &r);
            WindowDc screen(nullptr);
            return ::GetPixel(screen.Get(), r.left + x, r.top + y);
        }
        // Waits for the state read after the first paint (or after a change) to show.
        bool Shows(const std::wstring& statusPrefix) const {
            return WaitUntil([&] { return Unwrapped(Text(Status())).rfind(statusPrefix, 0) == 0; }, 10000);
        }
        // Presses Restore Original Image, dismisses its message and returns what it said, once the band
        // shows the stock picture.
        MessageBoxSeen Restore() const {
            Click(FindControl(main, L"Button", L"Restore Original Image"));
            const MessageBoxSeen box = WaitForMessageBox(program);
            Dismiss(box);
            EXPECT_TRUE(Shows(kNothingInstalled));
            EXPECT_TRUE(WaitUntil([&] { return Text(Picture()) == kStockPicture; }, 20000));
            return box;
        }
    };

    void TearDown() override {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\Brisvane.exe");
        LogonBackgroundTest::TearDown();
    }
};

bool Reddish(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60; }
bool Bluish(COLORREF c) { return GetBValue(c) > 200 && GetRValue(c) < 60 && GetGValue(c) < 60; }
bool Black(COLORREF c) { return GetRValue(c) < 30 && GetGValue(c) < 30 && GetBValue(c) < 30; }
bool White(COLORREF c) { return c == RGB(255, 255, 255); }
bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// Each machine shows its state, its picture and the sentence of each reason the logon screen would
// ignore the picture; reading the state changes nothing.
TEST_F(LogonState, EachMachineShowsItsStateAndReasons) {
    enum class Machine {
        Nothing,
        SwitchedOff,
        Unreadable,
        Policy,
        ResolutionPictures,
        Oversized,
        Everything,
        Windows8,
        Windows10,
        Windows11WithPolicy
    };
    const struct {
        const char* what;
        Machine machine;
        std::wstring status;
        std::vector<std::wstring> reasons;
        std::wstring picture; // the picture box's text
        const wchar_t* screenshot;
    } cases[] = {
        {"nothing installed", Machine::Nothing, kNothingInstalled, {}, kStockPicture, L"state-nothing-installed"},
        {"switched off", Machine::SwitchedOff,
         L"Custom logon background: off; installed picture: 400 x 300 pixels, " + Utf8ToWide(Bytes(L"red.jpg")) +
             L" bytes",
         {L"The custom background is switched off (choosing a Windows theme does that)", L"Switch on"}, L"",
         L"state-switched-off"},
        {"no picture", Machine::Unreadable,
         L"Custom logon background: off; installed picture: " + std::to_wstring(kOldBackground.size()) + L" bytes",
         {L"switched off"}, L"The installed picture cannot be shown", nullptr},
        {"group policy", Machine::Policy, L"Custom logon background: on; installed picture: 400 x 300 pixels",
         {L"A group policy (UseOEMBackground) turns the custom background off, whatever this program sets"},
         L"", nullptr},
        {"resolution pictures", Machine::ResolutionPictures, L"Custom logon background: on",
         {L"background1024x768.jpg", L"background1920x1080.jpg", L"Move them into \"Set aside by Brisvane\""}, L"", nullptr},
        {"oversized", Machine::Oversized,
         L"Custom logon background: on; installed picture: 6000 x 4000 pixels, " + Utf8ToWide(Bytes(L"huge.jpg")) +
             L" bytes",
         {L"larger than 256000 bytes, which the logon screen refuses"}, L"", nullptr},
        {"three reasons at once", Machine::Everything, L"Custom logon background: on; installed picture: 6000 x 4000",
         {L"A group policy", L"background1024x768.jpg", L"larger than 256000 bytes"}, L"", L"state-three-reasons"},
        {"Windows 8.1", Machine::Windows8, L"This is Windows 8 or 8.1, whose logon screen Brisvane does not serve.",
         {}, kStockPicture, nullptr},
        {"Windows 10, no lock screen picture", Machine::Windows10,
         L"Lock screen picture: none set for every user; each user's own choice shows.", {},
         L"Each user's own lock screen: no picture is set for every user", L"state-windows10"},
        {"Windows 11, an organisation's policy", Machine::Windows11WithPolicy,
         L"Lock screen picture: red.jpg (400 x 300 pixels), set by someone else.",
         {L"An organisation's policy (LockScreenImage) sets the lock screen picture to C:\\Corporate\\lock.jpg"},
         L"", L"state-windows11-policy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, LogonBackgroundKey);
        std::optional<TellsWindows> windows;
        switch (c.machine) {
        case Machine::Nothing:
            break;
        case Machine::SwitchedOff:
            InstallPicture(L"red.jpg", false);
            break;
        case Machine::Unreadable:
            PutOldBackground();
            break;
        case Machine::Policy:
            InstallPicture(L"red.jpg", true);
            SetRawValue(HKEY_LOCAL_MACHINE, kPolicyKey, L"UseOEMBackground", REG_DWORD, Dword(0), KEY_WOW64_64KEY);
            break;
        case Machine::ResolutionPictures:
            InstallPicture(L"red.jpg", true);
            WriteBytes(LogonBackgroundsFolder() + L"background1024x768.jpg", "stale 1024");
            WriteBytes(LogonBackgroundsFolder() + L"background1920x1080.jpg", "stale 1920");
            break;
        case Machine::Oversized:
            InstallPicture(L"huge.jpg", true);
            break;
        case Machine::Everything:
            InstallPicture(L"huge.jpg", true);
            SetRawValue(HKEY_LOCAL_MACHINE, kPolicyKey, L"UseOEMBackground", REG_DWORD, Dword(1), KEY_WOW64_64KEY);
            WriteBytes(LogonBackgroundsFolder() + L"background1024x768.jpg", "stale 1024");
            WriteBytes(LogonBackgroundsFolder() + L"background1920x1080.jpg", "stale 1920");
            break;
        case Machine::Windows8:
            windows.emplace(L"Brisvane.exe", L"win81");
            break;
        case Machine::Windows10:
            windows.emplace(L"Brisvane.exe", L"win10");
            break;
        case Machine::Windows11WithPolicy:
            windows.emplace(L"Brisvane.exe", L"win11");
            SetText(LockScreenKey, LockScreenPathValue, Fixture(L"red.jpg"), KEY_WOW64_64KEY);
            SetRawValue(HKEY_LOCAL_MACHINE, LockScreenKey, LockScreenStatusValue, REG_DWORD, Dword(1), KEY_WOW64_64KEY);
            SetText(PersonalizationPolicyKey, PolicyPictureValue, L"C:\\Corporate\\lock.jpg");
            break;
        }
        App app;
        ASSERT_TRUE(app.main);
        ASSERT_TRUE(app.Shows(c.status)) << Narrow(Text(app.Status()));
        const std::wstring reasons = app.ReasonsShown();
        if (c.reasons.empty()) {
            EXPECT_EQ(Narrow(reasons), "");
        }
        for (const std::wstring& part : c.reasons)
            EXPECT_TRUE(Contains(reasons, part)) << Narrow(reasons);
        EXPECT_TRUE(WaitUntil([&] { return Text(app.Picture()) == c.picture; }, 10000)) << Narrow(Text(app.Picture()));
        if (c.machine == Machine::Oversized || c.machine == Machine::Everything) {
            // Decoded after the first paint, however large.
            EXPECT_TRUE(WaitUntil([&] { return !White(app.PictureColour(80)); }, 20000));
        }
        if (c.machine == Machine::SwitchedOff) {
            // The installed picture, in its own proportions (4:3 in the 16:9 box): white at the edge.
            EXPECT_TRUE(WaitUntil([&] { return Reddish(app.PictureColour(80)); }, 10000));
            EXPECT_TRUE(White(app.PictureColour(6)));
        }
        if (c.machine == Machine::Windows10 || c.machine == Machine::Windows11WithPolicy) {
            EXPECT_TRUE(FindControl(app.main, L"Static", L"Change the Windows lock screen and sign-in picture"));
        }
        if (c.screenshot)
            Screenshot(c.screenshot);
        EXPECT_TRUE(app.Closes());
        ForgetLockScreen();
    }
    // Reading wrote nothing: a machine with nothing installed still has no key and no folder.
    Reset();
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, LogonBackgroundKey);
    {
        App app;
        ASSERT_TRUE(app.Shows(kNothingInstalled));
        EXPECT_TRUE(app.Closes());
    }
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, LogonBackgroundKey, KEY_WOW64_64KEY));
    EXPECT_FALSE(DirectoryExists(LogonSystemDir() + L"oobe\\info"));
}

// A name of about `length` characters without a space, as cameras and phones make them.
std::wstring LongName(size_t length, const std::wstring& extension) {
    std::wstring name;
    while (name.size() + extension.size() < length)
        name += L"Reine_harbour_at_midnight_";
    return name.substr(0, length - extension.size()) + extension;
}

// A folder of `length` characters below `root`, in names without spaces.
std::wstring LongFolder(const std::wstring& root, size_t length) {
    std::wstring folder = root;
    for (int year = 2020; folder.size() < length; ++year)
        folder += L"Lofoten-Islands-Holiday-" + std::to_wstring(year) + L"\\";
    folder.resize(length);
    if (folder.back() == L'\\')
        folder.back() = L'x';
    return folder;
}

// Whatever the band says, every line of it shows whole inside the window, at 96 and 144 dpi: long paths
// and names break at their separators or give way to an ellipsis, the window grows for more lines as far
// as the screen allows, and the full texts stay at hand in a tooltip and in /status.
TEST_F(LogonState, EveryLineOfTheBandFitsTheWindow) {
    const std::wstring longName = LongName(120, L".jpg");
    const std::wstring longFolder = LongFolder(L"C:\\Users\\Public\\Pictures\\", 200);
    const std::wstring uncFolder = L"\\\\fileserver.corp.example.org\\Pictures\\Logon screens\\Winter 2026\\Approved";
    const std::wstring uncPolicy = L"\\\\fileserver.corp.example.org\\deployment$\\Branding\\Lock screen\\2026\\" + longName;
    const TempFolder pictures(L"long-names");
    const std::wstring lockPicture = pictures.Path() + longName;
    ASSERT_TRUE(::CopyFileW(Fixture(L"red.jpg").c_str(), lockPicture.c_str(), FALSE));
    const struct {
        const char* what;
        const wchar_t* windows; // as Wine tells it
        bool everyReason; // Windows 7: every reason the logon screen may ignore the picture
        std::wstring rotationFolder, lockScreenPicture, policyPicture;
        std::wstring status; // how the status starts
        std::wstring fullText; // what /status says in full
        const wchar_t* screenshot;
        bool lowScreen = false; // 1280 x 720: at 144 dpi, too low for the window to grow enough
    } cases[] = {
        {"Windows 7, every reason and a rotation folder of 200 characters", L"win7", true, longFolder, L"", L"",
         L"Custom logon background: on", longFolder, L"band-windows7-every-reason"},
        {"Windows 7, a rotation folder on a server", L"win7", false, uncFolder, L"", L"", L"Custom logon background:",
         uncFolder, nullptr},
        {"Windows 10, a picture name of 120 characters", L"win10", false, L"", lockPicture, L"",
         L"Lock screen picture: ", longName, L"band-windows10-long-name"},
        {"Windows 11, an organisation's picture on a server", L"win11", false, L"", lockPicture, uncPolicy,
         L"Lock screen picture: ", uncPolicy, nullptr},
        {"Windows 7, every reason and the long folder on a screen too low for them", L"win7", true, longFolder, L"",
         L"", L"Custom logon background: on", longFolder, L"band-low-screen", true},
    };
    for (const int dpi : {96, 144}) {
        for (const auto& c : cases) {
            if (c.lowScreen && dpi != 144)
                continue;
            SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(dpi) + " dpi");
            std::optional<ScreenSize> lowScreen;
            if (c.lowScreen) {
                lowScreen.emplace(1280, 720);
                ASSERT_TRUE(lowScreen->Changed());
            }
            Reset();
            ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth");
            const UserDpi userDpi(static_cast<DWORD>(dpi));
            const TellsWindows windows(L"Brisvane.exe", c.windows);
            std::optional<TellsWindows> console;
            if (std::wstring(c.windows) != L"win11")
                console.emplace(L"Brisvane.com", c.windows);
            if (c.everyReason) {
                InstallPicture(L"huge.jpg", true);
                SetRawValue(HKEY_LOCAL_MACHINE, kPolicyKey, L"UseOEMBackground", REG_DWORD, Dword(1), KEY_WOW64_64KEY);
                WriteBytes(LogonBackgroundsFolder() + L"background1024x768.jpg", "stale 1024");
                WriteBytes(LogonBackgroundsFolder() + L"background1920x1080.jpg", "stale 1920");
            }
            if (!c.rotationFolder.empty())
                SetRotationRecord(c.rotationFolder, longName);
            if (!c.lockScreenPicture.empty()) {
                SetText(LockScreenKey, LockScreenPathValue, c.lockScreenPicture, KEY_WOW64_64KEY);
                SetRawValue(HKEY_LOCAL_MACHINE, LockScreenKey, LockScreenStatusValue, REG_DWORD, Dword(1),
                            KEY_WOW64_64KEY);
            }
            if (!c.policyPicture.empty())
                SetText(PersonalizationPolicyKey, PolicyPictureValue, c.policyPicture);
            {
                App app;
                ASSERT_TRUE(app.main);
                ASSERT_TRUE(app.Shows(c.status)) << Narrow(Text(app.Status()));
                if (!c.rotationFolder.empty() || !c.policyPicture.empty()) {
                    ASSERT_TRUE(WaitUntil([&] { return !app.ReasonsShown().empty(); }, 10000));
                }
                ASSERT_TRUE(PostedMessagesHandled(app.FileBox()));
                const auto [widest, room] = ExpectEveryTextFits(app.main, dpi, kMainWindowFonts);
                std::printf("[ widest  ] %s at %d dpi: %d of %d pixels\n", c.what, dpi, widest, room);
                // The window grew within the screen's work area, and no further.
                RECT window, work;
                ::GetWindowRect(app.main, &window);
                ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
                EXPECT_GE(window.top, work.top);
                EXPECT_LE(window.bottom, work.bottom);
                // Whatever was shortened is whole in the status's tooltip.
                if (Text(app.Status()).find(L'\x2026') != std::wstring::npos) {
                    RECT status;
                    ::GetWindowRect(app.Status(), &status);
                    ::SetForegroundWindow(app.main);
                    ::SetCursorPos(status.left + 3, status.top + 3);
                    ::SetCursorPos(status.left + 5, status.top + 5);
                    HWND tip = nullptr;
                    EXPECT_TRUE(WaitUntil([&] {
                        tip = nullptr;
                        while ((tip = ::FindWindowExW(nullptr, tip, L"tooltips_class32", nullptr)) != nullptr) {
                            DWORD owner = 0;
                            ::GetWindowThreadProcessId(tip, &owner);
                            if (owner == app.program.Id() && ::IsWindowVisible(tip))
                                return true;
                        }
                        return false;
                    }, 10000));
                    ::SetCursorPos(0, 0);
                }
                if (c.lowScreen) {
                    // What does not fit is one link away, told in full.
                    ASSERT_TRUE(Contains(app.ReasonsShown(), L"All the reasons...")) << Narrow(app.ReasonsShown());
                    for (int i = 0; i < 3; ++i)
                        PressKey(app.main, VK_TAB);
                    ASSERT_TRUE(WaitUntil([&] { return FocusOf(app.main) == app.Reasons(); }));
                    PressKey(app.main, VK_RETURN);
                    const MessageBoxSeen all = WaitForMessageBox(app.program);
                    EXPECT_EQ(all.icon, IDI_INFORMATION);
                    for (const wchar_t* part : {L"A group policy", L"background1024x768.jpg", L"larger than 256000 bytes"})
                        EXPECT_TRUE(Contains(all.text, part)) << Narrow(all.text);
                    Dismiss(all);
                }
                if (c.screenshot && (dpi == 96 || c.lowScreen))
                    Screenshot(c.screenshot);
                EXPECT_TRUE(app.Closes());
            }
            const Ran status = RunProgram(L"\"" + GetProgramFolder() + L"Brisvane.com\" /status");
            EXPECT_NE(status.out.find(Narrow(c.fullText)), std::string::npos) << status.out;
            ForgetLockScreen();
        }
    }
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth");
}

// The links do what they say and nothing else, reached with the keyboard as any control is.
TEST_F(LogonState, SwitchOnSetsTheSwitchOnly) {
    InstallPicture(L"red.jpg", false);
    App app;
    ASSERT_TRUE(app.Shows(L"Custom logon background: off; installed picture: 400 x 300"));
    // From the file box: "...", Apply, then the link.
    for (int i = 0; i < 3; ++i)
        PressKey(app.main, VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(app.main) == app.Reasons(); }));
    PressKey(app.main, VK_RETURN);
    EXPECT_TRUE(app.Shows(L"Custom logon background: on; installed picture: 400 x 300"));
    EXPECT_EQ(Switch().data, Dword(1));
    EXPECT_EQ(ReadBytes(LogonBackgroundFile()), ReadBytes(Fixture(L"red.jpg")));
    EXPECT_FALSE(ReadRawValue(HKEY_LOCAL_MACHINE, kPolicyKey, L"UseOEMBackground", KEY_WOW64_64KEY).exists);
    EXPECT_EQ(Narrow(app.ReasonsShown()), "");
    // The link has gone; the focus went back to the file box, never on to Restore, where Enter or Space
    // would have removed the picture.
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(app.main) == app.FileBox(); }, 5000));

    // The same when the link goes while the window is in the background: switched off and on elsewhere.
    const HWND other = ::CreateWindowExW(0, L"Static", L"other tool", WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0, 200,
                                         100, nullptr, nullptr, nullptr, nullptr);
    // Another window in front, until Brisvane has taken in that it is inactive; then Brisvane's in front again.
    const auto leaveAndComeBack = [&](DWORD switchOn) {
        ::SetForegroundWindow(other);
        ASSERT_TRUE(WaitUntil([&] { return !IsActiveInItsThread(app.main); }, 5000));
        SetRawValue(HKEY_LOCAL_MACHINE, LogonBackgroundKey, LogonBackgroundValue, REG_DWORD, Dword(switchOn),
                    KEY_WOW64_64KEY);
        ::SetForegroundWindow(app.main);
        ASSERT_TRUE(WaitUntil([&] { return IsActiveInItsThread(app.main); }, 5000));
    };
    leaveAndComeBack(0);
    ASSERT_TRUE(app.Shows(L"Custom logon background: off"));
    for (int i = 0; i < 3; ++i)
        PressKey(app.main, VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(app.main) == app.Reasons(); }));
    leaveAndComeBack(1);
    ASSERT_TRUE(app.Shows(L"Custom logon background: on"));
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(app.main) == app.FileBox(); }, 5000));
    PressKey(app.main, VK_SPACE);
    EXPECT_TRUE(PostedMessagesHandled(app.FileBox()));
    EXPECT_FALSE(app.program.HasWindowNow(L"#32770", L"Brisvane"));
    EXPECT_EQ(ReadBytes(LogonBackgroundFile()), ReadBytes(Fixture(L"red.jpg")));
    ::DestroyWindow(other);
    EXPECT_TRUE(app.Closes());
}

TEST_F(LogonState, ResolutionPicturesAreMovedAsideIntact) {
    InstallPicture(L"red.jpg", true);
    const std::wstring aside = LogonBackgroundsFolder() + SetAsideFolderName + L"\\";
    WriteBytes(LogonBackgroundsFolder() + L"background1024x768.jpg", "stale 1024");
    WriteBytes(LogonBackgroundsFolder() + L"Background1920x1080.JPG", "stale 1920");
    // Set aside before: never overwritten.
    ::CreateDirectoryW(aside.c_str(), nullptr);
    WriteBytes(aside + L"background1024x768.jpg", "set aside earlier");
    App app;
    ASSERT_TRUE(app.Shows(L"Custom logon background: on"));
    ASSERT_TRUE(WaitUntil([&] { return Contains(app.ReasonsShown(), L"Background1920x1080.JPG"); }, 10000));
    for (int i = 0; i < 3; ++i)
        PressKey(app.main, VK_TAB);
    ASSERT_TRUE(WaitUntil([&] { return FocusOf(app.main) == app.Reasons(); }));
    PressKey(app.main, VK_RETURN);
    EXPECT_TRUE(WaitUntil([&] { return app.ReasonsShown().empty(); }, 10000)) << Narrow(app.ReasonsShown());

    EXPECT_FALSE(FileExists(LogonBackgroundsFolder() + L"background1024x768.jpg"));
    EXPECT_FALSE(FileExists(LogonBackgroundsFolder() + L"Background1920x1080.JPG"));
    EXPECT_EQ(ReadBytes(aside + L"background1024x768.jpg"), "set aside earlier");
    EXPECT_EQ(ReadBytes(aside + L"background1024x768 (2).jpg"), "stale 1024");
    EXPECT_EQ(ReadBytes(aside + L"Background1920x1080.JPG"), "stale 1920");
    // The installed picture and the switch are as they were.
    EXPECT_EQ(ReadBytes(LogonBackgroundFile()), ReadBytes(Fixture(L"red.jpg")));
    EXPECT_EQ(Switch().data, Dword(1));
    EXPECT_TRUE(app.Closes());
}

// The file box's image shows before Apply as the conversion will make it, stretched to the screen's
// shape; Apply and Restore then show what is installed.
TEST_F(LogonState, PreviewThenApplyThenRestore) {
    App app;
    ASSERT_TRUE(app.Shows(kNothingInstalled));
    SetText(app.FileBox(), Fixture(L"red.jpg"));
    ASSERT_TRUE(WaitUntil([&] { return Text(app.Picture()) == L"Preview"; }, 10000));
    // 4:3 stretched to the 16:9 screen fills the box to its edge.
    EXPECT_TRUE(WaitUntil([&] { return Reddish(app.PictureColour(6)); }, 5000));
    Screenshot(L"state-preview");

    // A see-through picture shows on black, as the conversion will make it, and a phone photo upright.
    SetText(app.FileBox(), Fixture(L"clear.png"));
    EXPECT_TRUE(WaitUntil([&] { return Bluish(app.PictureColour(40)) && Black(app.PictureColour(120)); }, 10000))
        << std::hex << app.PictureColour(40) << " " << app.PictureColour(120);
    SetText(app.FileBox(), Fixture(L"orientation6.jpg")); // red on the left, turned: red at the top
    EXPECT_TRUE(WaitUntil([&] { return Reddish(app.PictureColourAt(80, 15)) && Bluish(app.PictureColourAt(80, 75)); },
                          10000));

    // What cannot be decoded shows no picture and no error.
    SetText(app.FileBox(), Fixture(L"notimage.png"));
    EXPECT_TRUE(WaitUntil([&] { return Text(app.Picture()) == kStockPicture; }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return White(app.PictureColour(80)); }, 5000));
    EXPECT_FALSE(app.program.HasWindowNow(L"#32770", L"Brisvane")); // the picture's message was handled

    SetText(app.FileBox(), Fixture(L"red.jpg"));
    ASSERT_TRUE(WaitUntil([&] { return Text(app.Picture()) == L"Preview"; }, 10000));
    Click(FindControl(app.main, L"Button", L"Apply"));
    const MessageBoxSeen saved = WaitForMessageBox(app.program);
    ExpectUserMessage(saved, IDI_INFORMATION, L"The new Windows logon background has been saved successfully.");
    Dismiss(saved);
    const std::wstring screen = std::to_wstring(::GetSystemMetrics(SM_CXSCREEN)) + L" x " +
                                std::to_wstring(::GetSystemMetrics(SM_CYSCREEN)) + L" pixels";
    EXPECT_TRUE(app.Shows(L"Custom logon background: on; installed picture: " + screen));
    EXPECT_TRUE(WaitUntil([&] { return Text(app.Picture()).empty(); }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return Reddish(app.PictureColour(80)); }, 5000));

    ExpectUserMessage(app.Restore(), IDI_INFORMATION, L"The original logon background has been restored.");
    EXPECT_TRUE(app.Closes());
}

// Pictures the system may have no codec for show as the conversion will make them: a phone's HEIC
// upright, a WebP on black where it is see-through, a scan's first page.
TEST_F(LogonState, PreviewOfPicturesTheConverterReads) {
    App app;
    ASSERT_TRUE(app.Shows(kNothingInstalled));
    struct Spot {
        POINT at; // in the picture box
        bool (*colour)(COLORREF);
    };
    const struct {
        const wchar_t* fixture;
        Spot spots[2];
    } cases[] = {
        {L"iphone.heic", {{{80, 15}, Reddish}, {{80, 75}, Bluish}}}, // stored on its side
        {L"clear.webp", {{{40, 45}, Bluish}, {{120, 45}, Black}}},
        {L"pages.tif", {{{40, 45}, Reddish}, {{120, 45}, Reddish}}}, // the second page is blue
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.fixture));
        SetText(app.FileBox(), Fixture(c.fixture));
        const auto seen = [&](const Spot& spot) { return app.PictureColourAt(spot.at.x, spot.at.y); };
        EXPECT_TRUE(WaitUntil([&] {
            return Text(app.Picture()) == L"Preview" && c.spots[0].colour(seen(c.spots[0])) &&
                   c.spots[1].colour(seen(c.spots[1]));
        }, 20000)) << Narrow(Text(app.Picture())) << std::hex << " " << seen(c.spots[0]) << " " << seen(c.spots[1]);
    }
    Screenshot(L"state-preview-tiff");
    EXPECT_TRUE(app.Closes());
}

// While a large preview is made, the picture box says so, not that the installed picture cannot be shown.
TEST_F(LogonState, MakingALargePreviewSaysNothingWrong) {
    PutOldBackground(); // no picture
    App app;
    ASSERT_TRUE(WaitUntil([&] { return Text(app.Picture()) == L"The installed picture cannot be shown"; }, 10000));
    SetText(app.FileBox(), Fixture(L"huge.jpg"));
    std::vector<std::wstring> said;
    EXPECT_TRUE(WaitUntil([&] {
        const std::wstring text = Text(app.Picture());
        if (said.empty() || said.back() != text)
            said.push_back(text);
        return text == L"Preview";
    }, 30000));
    for (const std::wstring& text : said)
        EXPECT_TRUE(text.empty() || text == L"Preview" || text == L"Making the preview...") << Narrow(text);
    EXPECT_TRUE(app.Closes());
}

// Reading the installed picture for its thumbnail never stands in the way of removing it.
TEST_F(LogonState, RestoreWhileTheInstalledPictureIsDecoded) {
    InstallPicture(L"huge.jpg", true);
    App app;
    // The state is read, and the 24-megapixel picture's decoding started, right after the first paint;
    // the click comes next, while it is decoded.
    ASSERT_TRUE(app.main);
    ExpectUserMessage(app.Restore(), IDI_INFORMATION, L"The original logon background has been restored.");
    EXPECT_FALSE(FileExists(LogonBackgroundFile()));
    EXPECT_TRUE(app.Closes());
}

// Another tool changes the machine while the window is in the background: activation shows it.
TEST_F(LogonState, ActivationShowsChangesMadeElsewhere) {
    InstallPicture(L"red.jpg", true);
    App app;
    ASSERT_TRUE(app.Shows(L"Custom logon background: on"));
    // Something else in front: a window of the driver.
    const HWND other = ::CreateWindowExW(0, L"Static", L"other tool", WS_POPUP | WS_VISIBLE | WS_BORDER, 0, 0, 200,
                                         100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(other);
    ::SetForegroundWindow(other);
    ASSERT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == other; }, 5000));
    SetRawValue(HKEY_LOCAL_MACHINE, LogonBackgroundKey, LogonBackgroundValue, REG_DWORD, Dword(0), KEY_WOW64_64KEY);
    ::DeleteFileW(LogonBackgroundFile().c_str());
    ::SetForegroundWindow(app.main);
    EXPECT_TRUE(app.Shows(kNothingInstalled));
    EXPECT_TRUE(WaitUntil([&] { return Text(app.Picture()) == kStockPicture; }, 10000));
    ::DestroyWindow(other);
    EXPECT_TRUE(app.Closes());
}

// The link beside the file box fills it with the desktop's picture, as the wallpaper setting names it or,
// where that file is gone, the copy Windows keeps; with neither, it says so and leaves the box alone.
TEST_F(LogonState, TheDesktopPictureLinkFillsTheFileBox) {
    const std::wstring copy = GetSpecialFolderPath(CSIDL_APPDATA) + L"Microsoft\\Windows\\Themes\\TranscodedWallpaper";
    const TempFolder pictures(L"desktop");
    const std::wstring wallpaper = pictures.Path() + L"beach.jpg";
    ASSERT_TRUE(::CopyFileW(Fixture(L"red.jpg").c_str(), wallpaper.c_str(), FALSE));
    const struct {
        const char* what;
        std::wstring named;
        bool copied;
        std::wstring filled; // empty: the box is left alone, and the user told
    } cases[] = {
        {"the named file", wallpaper, true, wallpaper},
        {"named file gone", pictures.Path() + L"gone.jpg", true, copy},
        {"no picture", L"", false, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetRawValue(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"Wallpaper", REG_SZ, TextData(c.named));
        ::CreateDirectoryW((GetSpecialFolderPath(CSIDL_APPDATA) + L"Microsoft\\Windows\\Themes").c_str(), nullptr);
        if (c.copied)
            ::CopyFileW(Fixture(L"red.jpg").c_str(), copy.c_str(), FALSE);
        else
            ::DeleteFileW(copy.c_str());
        App app;
        ASSERT_TRUE(app.main);
        const HWND link = app.DesktopLink();
        ASSERT_TRUE(link);
        // Above the file box: Shift+Tab from it.
        ASSERT_TRUE(WaitUntil([&] { return FocusOf(app.main) == app.FileBox(); }));
        PressKey(app.main, VK_TAB, {VK_SHIFT});
        ASSERT_TRUE(WaitUntil([&] { return FocusOf(app.main) == link; }));
        PressKey(app.main, VK_RETURN);
        if (c.filled.empty()) {
            const MessageBoxSeen told = WaitForMessageBox(app.program);
            ExpectUserMessage(told, IDI_INFORMATION, L"The desktop has no picture to use: it shows a plain colour, "
                                                     L"or its picture is no longer there.");
            Dismiss(told);
            EXPECT_EQ(Text(app.FileBox()), L"");
        } else {
            EXPECT_TRUE(WaitUntil([&] { return Text(app.FileBox()) == c.filled; })) << Narrow(Text(app.FileBox()));
            // Its preview, red as the picture.
            EXPECT_TRUE(WaitUntil([&] { return Text(app.Picture()) == L"Preview" && Reddish(app.PictureColour(80)); },
                                  10000));
        }
        EXPECT_TRUE(app.Closes());
    }
    SetRawValue(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"Wallpaper", REG_SZ, TextData(L""));
    ::DeleteFileW(copy.c_str());
}

} // namespace
