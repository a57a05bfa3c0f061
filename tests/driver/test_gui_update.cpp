// Help > Check for Updates and the update notice, end to end. The program asks the maker's real
// address over https; http_proxy sends it through a tunnel to a loopback server of the test's own.
#include "tests/LoopbackServer.h"

#include "common/Files.h"
#include "resources/resource.h"
#include "tests/TestSupport.h"
#include "tests/driver/Driver.h"
#include "tests/driver/GuiTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <future>
#include <map>
#include <string>

namespace {

// The request for the update endpoint, as it comes out of the proxy's tunnel; and as a proxy would be
// asked for it in plain http, with or without the default port.
const char* const kEndpoint[] = {"https://www.quillmoth.com/check-updates/brisvane"};
const char* const kPlainEndpoint[] = {"http://www.quillmoth.com/check-updates/brisvane",
                                      "http://www.quillmoth.com:80/check-updates/brisvane"};
// The page's part for a portable copy, as the tests run the program unpacked from the zip.
const std::wstring kDownloadPage = L"https://www.quillmoth.com/brisvane/#portable";

const std::wstring kLatest = L"You already have the latest version.";
const std::wstring kUnreachable = L"Unable to connect to the remote website...";
const std::wstring kNotice = L"The new version v1.0.0.1 is available for download.";
const std::wstring kOpenItYourself =
    L"Please open https://www.quillmoth.com/brisvane/#portable in your web browser to download the new version.";


constexpr wchar_t kSettingsKey[] = L"Software\\Quillmoth\\Brisvane";
constexpr wchar_t kNotifyValue[] = L"cbxNotifyOnNewVersion";

// A top-level window of the program by class, shown or hidden.
HWND TopLevel(const RunningProgram& program, const wchar_t* className) {
    for (HWND w = ::FindWindowExW(nullptr, nullptr, className, nullptr); w;
         w = ::FindWindowExW(nullptr, w, className, nullptr)) {
        DWORD id = 0;
        ::GetWindowThreadProcessId(w, &id);
        if (id == program.Id())
            return w;
    }
    return nullptr;
}

HWND WaitForTopLevel(const RunningProgram& program, const wchar_t* className) {
    HWND found = nullptr;
    WaitUntil([&] { return (found = TopLevel(program, className)) != nullptr; });
    return found;
}

bool MessageBoxShowing(const RunningProgram& program) {
    for (HWND w = ::FindWindowExW(nullptr, nullptr, L"#32770", L"Brisvane"); w;
         w = ::FindWindowExW(nullptr, w, L"#32770", L"Brisvane")) {
        DWORD id = 0;
        ::GetWindowThreadProcessId(w, &id);
        if (id == program.Id() && ::IsWindowVisible(w))
            return true;
    }
    return false;
}

// Sends a message from another thread of the driver: true once the program's handler has returned.
std::future<bool> Handled(HWND window, UINT message, WPARAM wParam) {
    return std::async(std::launch::async, [=] {
        DWORD_PTR ignored = 0;
        return ::SendMessageTimeoutW(window, message, wParam, 0, SMTO_NORMAL, 30000, &ignored) != 0;
    });
}

// Brisvane, its web requests going through a proxy on 127.0.0.1 at the given port.
struct App : Proxy, StartedProgram {
    explicit App(uint16_t proxyPort) : Proxy(proxyPort) {}
    // Made right after the main window has painted.
    HWND notice = main ? WaitForTopLevel(program, L"TFrmUpdate") : nullptr;

    void CheckForUpdates() const { ChooseMenuItem(main, IDM_CHECK_FOR_UPDATES); }
    bool NoticeShowing() const { return ::IsWindowVisible(notice); }
    // Whether the notice or a message box appears within the time, not stretched: asked once the check's
    // worker has ended, its answer posted, false after waiting all of it.
    bool SomethingShowsWithin(DWORD milliseconds) const {
        return HoldsWithin([&] { return NoticeShowing() || MessageBoxShowing(program); }, milliseconds);
    }
    // Runs the action, which may start a check, and waits until the check's worker has ended: it posts
    // its answer as it ends.
    bool CheckEndsAfter(const std::function<void()>& action) const { return ThreadsStartedEnd(program.Id(), action); }
    std::wstring NoticeSentence() const { return Text(FindControl(notice, L"Static", L"The new version ", true)); }
    // The five-minute timer's event, run now.
    std::future<bool> TimerFires() const { return Handled(notice, WM_TIMER, IDT_TIMER1); }
    // Clicks the notify box in Settings > Configure until it has the given state, then OK.
    void SetNotifyInSettings(bool checked) const {
        const HWND settings = OpenSettings();
        ASSERT_TRUE(settings);
        const HWND box = FindControl(settings, L"Button", L"Notify me when a new version is available");
        ASSERT_TRUE(box);
        const auto state = [&] { return ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED; };
        if (state() != checked)
            Click(box);
        ASSERT_TRUE(WaitUntil([&] { return state() == checked; }));
        Click(FindControl(settings, L"Button", L"OK"));
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(settings); }));
    }
};

// The shell's command for https addresses, replaced by tests\BrowserStandIn.exe, which writes the address
// it gets and the name of the process that started it to a file: no browser starts and nothing leaves
// the machine.
class BrowserStandIn {
public:
    explicit BrowserStandIn(const std::wstring& record) {
        wchar_t saved[1024] = {};
        DWORD size = sizeof(saved);
        if (::RegGetValueW(HKEY_LOCAL_MACHINE, kKey, nullptr, RRF_RT_REG_SZ, nullptr, saved, &size) == ERROR_SUCCESS)
            saved_ = saved;
        Set(L"\"" + GetProgramFolder() + L"tests\\BrowserStandIn.exe\" \"" + record + L"\" \"%1\"");
    }
    ~BrowserStandIn() { Set(saved_); }
    BrowserStandIn(const BrowserStandIn&) = delete;
    BrowserStandIn& operator=(const BrowserStandIn&) = delete;

    // The command the shell now runs for an https address.
    static std::wstring Command() {
        wchar_t command[1024] = {};
        DWORD size = sizeof(command);
        ::RegGetValueW(HKEY_CLASSES_ROOT, L"https\\shell\\open\\command", nullptr, RRF_RT_REG_SZ, nullptr, command,
                       &size);
        return command;
    }

private:
    static constexpr wchar_t kKey[] = L"Software\\Classes\\https\\shell\\open\\command";
    static void Set(const std::wstring& command) {
        ::RegSetKeyValueW(HKEY_LOCAL_MACHINE, kKey, nullptr, REG_SZ, command.c_str(),
                          static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    }
    std::wstring saved_;
};

// Wine's settings for Brisvane.exe withhold the system's COM proxies for the shell's objects while this
// lives, which leaves the program as unable to reach the desktop's shell as where no Explorer runs.
class ShellProxiesWithheld {
public:
    ShellProxiesWithheld() {
        ::RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"actxprxy", REG_SZ, L"", sizeof(wchar_t));
    }
    ~ShellProxiesWithheld() { ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"actxprxy"); }
    ShellProxiesWithheld(const ShellProxiesWithheld&) = delete;
    ShellProxiesWithheld& operator=(const ShellProxiesWithheld&) = delete;

private:
    static constexpr wchar_t kKey[] = L"Software\\Wine\\AppDefaults\\Brisvane.exe\\DllOverrides";
};

// Every test starts with no stored notify setting, which means notify.
class UpdateGui : public ::testing::Test {
protected:
    void SetUp() override { ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kSettingsKey, kNotifyValue); }
    void TearDown() override { ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kSettingsKey, kNotifyValue); }

    void ServeEndpoint(const CannedReply& reply) {
        for (const char* target : kEndpoint)
            server.Serve(target, reply);
    }

    LoopbackServer server{SiteCertificate::Trusted}; // outlives the programs of the test
};

TEST_F(UpdateGui, ManualCheckTellsEveryOutcome) {
    const struct {
        const char* what;
        CannedReply reply;
        LPCWSTR icon;
        const std::wstring& message;
    } cases[] = {
        {"the running version", Answer(200, "Version=1.0.0.0"), IDI_INFORMATION, kLatest},
        {"a token without a point", Answer(200, "Version=abcdefg"), IDI_INFORMATION, kLatest},
        {"no version named", Answer(200, "Brisvane"), IDI_INFORMATION, kLatest},
        {"404", Answer(404, "Version=1.0.0.1"), IDI_WARNING, kUnreachable},
        {"500", Answer(500, "Version=1.0.0.1"), IDI_WARNING, kUnreachable},
    };
    App app(server.Port());
    ASSERT_TRUE(app.main);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ServeEndpoint(c.reply);
        const size_t asked = server.Requests().size();
        app.CheckForUpdates();
        const MessageBoxSeen box = WaitForMessageBox(app.program);
        ExpectUserMessage(box, c.icon, c.message);
        EXPECT_EQ(server.Requests().size(), asked + 1); // the real address went to the loopback server
        Dismiss(box);
        EXPECT_FALSE(app.NoticeShowing());
    }
    EXPECT_TRUE(app.Closes());
}

TEST_F(UpdateGui, ManualCheckWithNoServerWarns) {
    App app(LoopbackServer::UnusedPort());
    ASSERT_TRUE(app.main);
    app.CheckForUpdates();
    const MessageBoxSeen box = WaitForMessageBox(app.program);
    ExpectUserMessage(box, IDI_WARNING, kUnreachable);
    Dismiss(box);
    EXPECT_TRUE(app.Closes());
}

// The check gives up after its wait and says it could not connect; meanwhile the window answers and
// a second check is refused.
TEST_F(UpdateGui, ManualCheckOfASilentServerWarnsAtTheLimit) {
    ServeEndpoint(Silent());
    App app(server.Port());
    ASSERT_TRUE(app.main);
    app.CheckForUpdates();
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == 1; }));
    DWORD_PTR ignored = 0;
    EXPECT_TRUE(::SendMessageTimeoutW(app.main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored));
    app.CheckForUpdates();

    const MessageBoxSeen box = WaitForMessageBox(app.program);
    ExpectUserMessage(box, IDI_WARNING, kUnreachable);
    EXPECT_EQ(server.Requests().size(), 1u);
    Dismiss(box);
    EXPECT_FALSE(MessageBoxShowing(app.program));
    // The worker still waits for its answer; it does not hold the program up.
    EXPECT_TRUE(app.Closes());
}

// Closing the window while a check waits ends the program without waiting for the check's limit: the
// check is left to its worker, and nothing is told of it.
TEST_F(UpdateGui, ClosingWhileACheckWaitsEndsTheProgram) {
    ServeEndpoint(Silent());
    App app(server.Port());
    ASSERT_TRUE(app.main);
    app.CheckForUpdates();
    ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == 1; }));
    const DWORD start = ::GetTickCount();
    EXPECT_TRUE(app.Closes());
    EXPECT_LT(::GetTickCount() - start, TimeLimit(6000)) << "the close waited for the check's 8 seconds";
}

TEST_F(UpdateGui, NewVersionShowsTheNoticeAndNoHidesIt) {
    ServeEndpoint(Answer(200, "Version=1.0.0.1"));
    App app(server.Port());
    ASSERT_TRUE(app.main);
    ASSERT_TRUE(app.notice);
    EXPECT_FALSE(app.NoticeShowing());
    app.CheckForUpdates();
    ASSERT_TRUE(WaitUntil([&] { return app.NoticeShowing(); }));
    EXPECT_EQ(Narrow(app.NoticeSentence()), Narrow(kNotice));
    EXPECT_EQ(Narrow(Text(app.notice)), "Brisvane");

    ExpectFixedFrame(app.notice, 558, 225);
    // Modal over the main window, in its middle.
    EXPECT_EQ(::GetWindow(app.notice, GW_OWNER), app.main);
    EXPECT_FALSE(::IsWindowEnabled(app.main));
    RECT notice, main;
    ::GetWindowRect(app.notice, &notice);
    ::GetWindowRect(app.main, &main);
    EXPECT_NEAR(notice.left + notice.right, main.left + main.right, 1);
    EXPECT_NEAR(notice.top + notice.bottom, main.top + main.bottom, 1);
    ExpectPlaces(app.notice, {
        {L"Static", L"The new version v1.0.0.1 is available for download.", {24, 32, 0, 0}},
        {L"Static", L"Would you like to visit the website to download it (recommended) ?", {24, 58, 0, 0}},
        {L"Static", L"Make sure to close the application before install the new version.", {24, 84, 0, 0}},
        {L"Button", L"Yes", {24, 160 + 20, 24 + 105, 160 + 20 + 25}},
        {L"Button", L"No", {135, 160 + 20, 135 + 105, 160 + 20 + 25}},
    });
    Screenshot(L"update-notice");

    Click(FindControl(app.notice, L"Button", L"No"));
    ASSERT_TRUE(WaitUntil([&] { return !app.NoticeShowing(); }));
    EXPECT_TRUE(::IsWindowEnabled(app.main));
    EXPECT_FALSE(MessageBoxShowing(app.program));
    EXPECT_TRUE(app.Closes());
}

// Yes hands the download page to the desktop's shell, which opens it as the signed-in user: the
// browser's parent is Explorer, never the program.
TEST_F(UpdateGui, YesOpensTheDownloadPageThroughTheDesktopShell) {
    TempFolder folder(L"browser");
    const std::wstring record = folder.Path() + L"opened.txt";
    const BrowserStandIn browser(record);
    // Never let the shell reach a real browser.
    ASSERT_NE(BrowserStandIn::Command().find(record), std::wstring::npos) << Narrow(BrowserStandIn::Command());

    ServeEndpoint(Answer(200, "Version=1.0.0.1"));
    App app(server.Port());
    ASSERT_TRUE(app.main);
    app.CheckForUpdates();
    ASSERT_TRUE(WaitUntil([&] { return app.NoticeShowing(); }));
    Click(FindControl(app.notice, L"Button", L"Yes"));
    ASSERT_TRUE(WaitUntil([&] { return !app.NoticeShowing(); }));
    EXPECT_TRUE(WaitUntil([&] { return ReadBytes(record).find('\n') != ReadBytes(record).rfind('\n'); }));
    EXPECT_EQ(ReadBytes(record), Narrow(kDownloadPage) + "\nexplorer.exe\n");
    EXPECT_FALSE(MessageBoxShowing(app.program));
    EXPECT_TRUE(app.Closes());
}

// Where the desktop's shell cannot be reached, the page is not opened at all; the user is told its
// address. Wine's desktop shell answers, so the program is kept from it (ShellProxiesWithheld).
TEST_F(UpdateGui, YesWithoutTheDesktopShellTellsTheAddress) {
    TempFolder folder(L"browser");
    const std::wstring record = folder.Path() + L"opened.txt";
    const BrowserStandIn browser(record);
    ASSERT_NE(BrowserStandIn::Command().find(record), std::wstring::npos) << Narrow(BrowserStandIn::Command());
    const ShellProxiesWithheld noShell;

    ServeEndpoint(Answer(200, "Version=1.0.0.1"));
    App app(server.Port());
    ASSERT_TRUE(app.main);
    app.CheckForUpdates();
    ASSERT_TRUE(WaitUntil([&] { return app.NoticeShowing(); }));
    Click(FindControl(app.notice, L"Button", L"Yes"));
    const MessageBoxSeen box = WaitForMessageBox(app.program);
    ExpectUserMessage(box, IDI_INFORMATION, kOpenItYourself);
    EXPECT_FALSE(app.NoticeShowing());
    Dismiss(box);
    EXPECT_FALSE(FileExists(record)) << ReadBytes(record);
    EXPECT_TRUE(app.Closes());
}

// A site whose certificate signs itself: the check says it could not connect, shows no notice, asks
// nothing through the refused tunnel and nothing in plain http.
TEST_F(UpdateGui, ManualCheckOfAnUntrustedSiteWarns) {
    LoopbackServer untrusted(SiteCertificate::Untrusted);
    for (const char* target : kEndpoint)
        untrusted.Serve(target, Answer(200, "Version=1.0.0.1"));
    for (const char* target : kPlainEndpoint)
        untrusted.Serve(target, Answer(200, "Version=1.0.0.1"));
    App app(untrusted.Port());
    ASSERT_TRUE(app.main);
    app.CheckForUpdates();
    const MessageBoxSeen box = WaitForMessageBox(app.program);
    ExpectUserMessage(box, IDI_WARNING, kUnreachable);
    Dismiss(box);
    EXPECT_FALSE(app.NoticeShowing());
    EXPECT_EQ(untrusted.Tunnels(), std::vector<std::string>{"CONNECT www.quillmoth.com:443 HTTP/1.1"});
    EXPECT_EQ(untrusted.Requests(), std::vector<std::string>{});
    EXPECT_TRUE(app.Closes());
}

// The timer's check tells only of a new version, and only when the notify box is checked.
TEST_F(UpdateGui, TimerCheckShowsOnlyTheNotice) {
    enum class Notify { Default, StoredOff, TurnedOffInSettings };
    const struct {
        const char* what;
        CannedReply reply;
        bool serverListens;
        Notify notify;
        size_t requests;
        bool notice;
    } cases[] = {
        {"a new version", Answer(200, "Version=1.0.0.1"), true, Notify::Default, 1, true},
        {"the running version", Answer(200, "Version=1.0.0.0"), true, Notify::Default, 1, false},
        {"a token without a point", Answer(200, "Version=abcdefg"), true, Notify::Default, 1, false},
        {"a status other than 200", Answer(500, "Version=1.0.0.1"), true, Notify::Default, 1, false},
        {"no server", {}, false, Notify::Default, 0, false},
        {"notify stored off", Answer(200, "Version=1.0.0.1"), true, Notify::StoredOff, 0, false},
        {"notify turned off", Answer(200, "Version=1.0.0.1"), true, Notify::TurnedOffInSettings, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kSettingsKey, kNotifyValue);
        if (c.notify == Notify::StoredOff) {
            const DWORD off = 0;
            ASSERT_EQ(::RegSetKeyValueW(HKEY_LOCAL_MACHINE, kSettingsKey, kNotifyValue, REG_DWORD, &off, sizeof(off)),
                      ERROR_SUCCESS);
        }
        ServeEndpoint(c.reply);
        const size_t asked = server.Requests().size();
        App app(c.serverListens ? server.Port() : LoopbackServer::UnusedPort());
        ASSERT_TRUE(app.main);
        ASSERT_TRUE(app.notice);
        if (c.notify == Notify::TurnedOffInSettings)
            app.SetNotifyInSettings(false);

        EXPECT_TRUE(app.CheckEndsAfter([&] { EXPECT_TRUE(app.TimerFires().get()); }));
        if (c.notice) {
            ASSERT_TRUE(WaitUntil([&] { return app.NoticeShowing(); }));
            EXPECT_EQ(Narrow(app.NoticeSentence()), Narrow(kNotice));
            Click(FindControl(app.notice, L"Button", L"No"));
            EXPECT_TRUE(WaitUntil([&] { return !app.NoticeShowing(); }));
        } else {
            // The check has had its answer; nothing shows for it.
            EXPECT_EQ(server.Requests().size() - asked, c.requests);
            EXPECT_FALSE(app.SomethingShowsWithin(1000));
        }
        EXPECT_FALSE(app.NoticeShowing());
        EXPECT_FALSE(MessageBoxShowing(app.program));
        EXPECT_EQ(server.Requests().size() - asked, c.requests);
        EXPECT_TRUE(app.Closes());
    }
}

// How tall the menu opened with the keys is, once it shows; 0 when none showed. Now and then Wine closes a
// menu again at once; then the keys are tried again.
int OpenMenuHeight(const App& app, std::initializer_list<WORD> keys) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        for (const WORD key : keys)
            PressKey(app.main, key);
        const HWND popup = app.program.WaitForWindow(L"#32768", nullptr, 2000);
        RECT r = {};
        if (popup)
            ::GetWindowRect(popup, &r);
        PressKey(app.main, VK_ESCAPE);
        PressKey(app.main, VK_ESCAPE);
        WaitUntil([&] { return !InMenuMode(app.main) && !app.program.WaitForWindow(L"#32768", nullptr, 0); });
        if (popup)
            return r.bottom - r.top;
    }
    return 0;
}

// Group Policy decides the checks over the user's choice. Off: Help has no Check for Updates (the menu is
// as tall as File's, of one item), and neither the timer nor the command reaches the network. On: the
// timer's check is made though the user switched it off.
TEST_F(UpdateGui, PolicySwitchesTheChecksOffOrOn) {
    const struct {
        const char* what;
        DWORD policy;
        size_t requests;
        bool itemShown;
    } cases[] = {
        {"off", 0, 0, false},
        {"on, notify stored off", 1, 1, true},
    };
    const DWORD off = 0;
    ASSERT_EQ(::RegSetKeyValueW(HKEY_LOCAL_MACHINE, kSettingsKey, kNotifyValue, REG_DWORD, &off, sizeof(off)),
              ERROR_SUCCESS);
    ServeEndpoint(Answer(200, "Version=1.0.0.1"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GroupPolicies policies;
        policies.SetNumber(L"CheckForUpdates", c.policy);
        const size_t asked = server.Requests().size(), tunnels = server.Tunnels().size();
        App app(server.Port());
        ASSERT_TRUE(app.main);
        ASSERT_TRUE(app.notice);
        const int file = OpenMenuHeight(app, {VK_F10, VK_DOWN});
        const int help = OpenMenuHeight(app, {VK_F10, VK_RIGHT, VK_RIGHT, VK_DOWN});
        ASSERT_GT(file, 0);
        EXPECT_EQ(help > file, c.itemShown) << "File " << file << ", Help " << help;

        EXPECT_TRUE(app.CheckEndsAfter([&] { EXPECT_TRUE(app.TimerFires().get()); }));
        if (c.requests) {
            ASSERT_TRUE(WaitUntil([&] { return app.NoticeShowing(); }));
            Click(FindControl(app.notice, L"Button", L"No"));
            EXPECT_TRUE(WaitUntil([&] { return !app.NoticeShowing(); }));
        } else {
            // The command, as a script or a stale menu would send it.
            EXPECT_TRUE(app.CheckEndsAfter(
                [&] { EXPECT_TRUE(Handled(app.main, WM_COMMAND, MAKEWPARAM(IDM_CHECK_FOR_UPDATES, 0)).get()); }));
            EXPECT_FALSE(app.SomethingShowsWithin(1000));
        }
        EXPECT_EQ(server.Requests().size() - asked, c.requests);
        EXPECT_EQ(server.Tunnels().size() - tunnels, c.requests);
        EXPECT_TRUE(app.Closes());
    }
}

// The timer's event comes once a run: a box checked after it brings no later check.
TEST_F(UpdateGui, TimerCheckIsNotMadeLaterInTheRun) {
    ServeEndpoint(Answer(200, "Version=1.0.0.1"));
    App app(server.Port());
    ASSERT_TRUE(app.main);
    ASSERT_TRUE(app.notice);
    app.SetNotifyInSettings(false);
    EXPECT_TRUE(app.TimerFires().get());
    app.SetNotifyInSettings(true);
    EXPECT_TRUE(app.TimerFires().get());
    EXPECT_FALSE(app.NoticeShowing());
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(app.Closes());
}

// A manual check while the timer's notice is up leaves that notice as it is.
TEST_F(UpdateGui, ManualCheckWhileTheNoticeShowsAddsNothing) {
    ServeEndpoint(Answer(200, "Version=1.0.0.1"));
    App app(server.Port());
    ASSERT_TRUE(app.main);
    ASSERT_TRUE(app.notice);
    std::future<bool> timer = app.TimerFires();
    ASSERT_TRUE(WaitUntil([&] { return app.NoticeShowing(); }));
    ServeEndpoint(Answer(200, "Version=1.0.0.2"));
    // The main window is disabled under the notice; the command is sent to it all the same.
    EXPECT_TRUE(app.CheckEndsAfter(
        [&] { EXPECT_TRUE(Handled(app.main, WM_COMMAND, MAKEWPARAM(IDM_CHECK_FOR_UPDATES, 0)).get()); }));
    EXPECT_EQ(server.Requests().size(), 2u);
    // Its answer, a newer version still, changes nothing of the notice and adds no box.
    EXPECT_FALSE(HoldsWithin([&] { return app.NoticeSentence() != kNotice || MessageBoxShowing(app.program); }, 1000));
    EXPECT_TRUE(app.NoticeShowing());
    EXPECT_EQ(Narrow(app.NoticeSentence()), Narrow(kNotice));
    EXPECT_FALSE(MessageBoxShowing(app.program));
    Click(FindControl(app.notice, L"Button", L"No"));
    EXPECT_TRUE(timer.get());
    EXPECT_TRUE(app.Closes());
}

// The notice opens with Yes focused; Tab reaches No, and Enter presses it.
TEST_F(UpdateGui, NoticeStartsAtYesAndWorksWithTheKeyboard) {
    ServeEndpoint(Answer(200, "Version=1.0.0.1"));
    App app(server.Port());
    ASSERT_TRUE(app.main);
    app.CheckForUpdates();
    ASSERT_TRUE(WaitUntil([&] { return app.NoticeShowing(); }));
    const HWND yes = FindControl(app.notice, L"Button", L"Yes");
    const HWND no = FindControl(app.notice, L"Button", L"No");
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(app.notice) == yes; }));
    PressKey(app.notice, VK_TAB);
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(app.notice) == no; }));
    PressKey(app.notice, VK_RETURN);
    EXPECT_TRUE(WaitUntil([&] { return !app.NoticeShowing(); }));
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(app.main) == FindControl(app.main, L"Edit", L"", true); }));
    EXPECT_TRUE(app.Closes());
}

// The timer's notice over an open Settings dialog: every other window waits for the notice, and
// Settings works again after it.
TEST_F(UpdateGui, NoticeOverSettingsDisablesIt) {
    ServeEndpoint(Answer(200, "Version=1.0.0.1"));
    App app(server.Port());
    ASSERT_TRUE(app.main);
    ASSERT_TRUE(app.notice);
    ChooseMenuItem(app.main, IDM_CONFIGURE);
    const HWND settings = app.program.WaitForWindow(L"TFrmSettings", L"Settings");
    ASSERT_TRUE(settings);
    std::future<bool> timer = app.TimerFires();
    ASSERT_TRUE(WaitUntil([&] { return app.NoticeShowing(); }));
    EXPECT_FALSE(::IsWindowEnabled(settings));
    EXPECT_FALSE(::IsWindowEnabled(app.main));
    EXPECT_TRUE(::IsWindowEnabled(app.notice));

    Click(FindControl(app.notice, L"Button", L"No"));
    EXPECT_TRUE(timer.get());
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(settings); }));
    EXPECT_FALSE(::IsWindowEnabled(app.main)); // Settings is still up over it
    const HWND box = FindControl(settings, L"Button", L"Notify me when a new version is available");
    Click(box);
    EXPECT_TRUE(
        WaitUntil([&] { return ReadRawValue(HKEY_LOCAL_MACHINE, kSettingsKey, kNotifyValue).data == Dword(0); }));
    Click(FindControl(settings, L"Button", L"OK"));
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(settings); }));
    EXPECT_TRUE(::IsWindowEnabled(app.main));
    EXPECT_TRUE(app.Closes());
}

// How the top item of the menu now open looks, inside the menu's border: opened from the keyboard, it
// is selected, so its text is drawn white on the selection's colour, or grey when the item is greyed.
enum class ItemLook { NotPainted, Enabled, Greyed };
ItemLook TopItemOfTheOpenMenu(const RunningProgram& program) {
    const HWND popup = program.WaitForWindow(L"#32768", nullptr, 500);
    if (!popup)
        return ItemLook::NotPainted;
    RECT r;
    ::GetWindowRect(popup, &r);
    const int border = 4;
    WindowDc screen(nullptr);
    std::map<COLORREF, size_t> colours;
    size_t all = 0;
    for (int y = r.top + border; y < r.top + ::GetSystemMetrics(SM_CYMENU); ++y)
        for (int x = r.left + border; x < r.right - border; ++x, ++all)
            ++colours[::GetPixel(screen.Get(), x, y)];
    const auto selection = std::max_element(colours.begin(), colours.end(),
                                            [](const auto& a, const auto& b) { return a.second < b.second; });
    if (selection == colours.end() || selection->first == RGB(255, 255, 255) || selection->second * 2 < all)
        return ItemLook::NotPainted;
    const size_t white = colours[RGB(255, 255, 255)];
    return white > 20 ? ItemLook::Enabled : white == 0 ? ItemLook::Greyed : ItemLook::NotPainted;
}

// While a check waits for its answer, Help > Check for Updates is greyed; afterwards it is not.
TEST_F(UpdateGui, CheckForUpdatesIsGreyedWhileACheckWaits) {
    ServeEndpoint(Silent());
    App app(server.Port());
    ASSERT_TRUE(app.main);
    const auto closeMenu = [&] {
        PressKey(app.main, VK_ESCAPE);
        PressKey(app.main, VK_ESCAPE);
        WaitUntil([&] { return !InMenuMode(app.main); });
    };
    // Down then Up: the top item is selected whether the menu opened with it selected or with none.
    // Now and then Wine closes the menu again at once, leaving the bar selected; then the keys are
    // tried again. What a menu shows settles once it has painted.
    const auto helpMenuLooks = [&](ItemLook look) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0)
                closeMenu();
            for (const WORD key : {VK_F10, VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN, VK_UP})
                PressKey(app.main, key);
            if (WaitUntil([&] { return TopItemOfTheOpenMenu(app.program) == look; }, 2000))
                return true;
        }
        Screenshot(L"help-menu-unexpected");
        return false;
    };
    EXPECT_TRUE(helpMenuLooks(ItemLook::Enabled));
    closeMenu();

    // A check waits 8 s at most, and the server never answers. On a slow machine the 8 s may pass
    // before the menu opens: the check has then told its failure, and a new check is tried.
    bool greyed = false;
    for (size_t check = 1; check <= 3 && !greyed; ++check) {
        app.CheckForUpdates();
        ASSERT_TRUE(WaitUntil([&] { return server.Requests().size() == check; }));
        greyed = helpMenuLooks(ItemLook::Greyed);
        const bool checkOver = app.program.HasWindowNow(L"#32770", L"Brisvane");
        if (greyed)
            Screenshot(L"check-for-updates-greyed");
        closeMenu();
        const MessageBoxSeen box = WaitForMessageBox(app.program);
        ExpectUserMessage(box, IDI_WARNING, kUnreachable);
        Dismiss(box);
        if (!greyed && !checkOver)
            break; // not greyed while the check still waited
    }
    EXPECT_TRUE(greyed);
    EXPECT_TRUE(helpMenuLooks(ItemLook::Enabled));
    closeMenu();
    EXPECT_TRUE(app.Closes());
}

} // namespace
