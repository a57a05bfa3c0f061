// The windows while Group Policy sets Brisvane: what a policy sets is shown, off, with the reason beside
// it, and what the user stored stays as it was.
#include "background/Rotation.h"
#include "tests/LogonBackgroundTest.h"
#include "tests/driver/Driver.h"
#include "tests/driver/GuiTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::wstring kNothingInstalled = L"Custom logon background: off; installed picture: none, the stock picture shows";
const std::wstring kButtonsOff =
    L"Apply and Restore are off: your organisation sets the logon picture by Group Policy.";
const std::wstring kReason = L"Set by your organisation's Group Policy.";
constexpr wchar_t kSettingsKey[] = L"Software\\Quillmoth\\Brisvane";

bool White(COLORREF c) { return GetRValue(c) > 220 && GetGValue(c) > 220 && GetBValue(c) > 220; }
bool Red(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 60 && GetBValue(c) < 60; }

// The band's picture box: what it says, and the colour on the screen at a point from its top left corner.
struct PicturePane {
    HWND main;
    HWND Window() const { return ::ChildWindowFromPointEx(main, {24 + 80, 193 + 45}, CWP_SKIPINVISIBLE); }
    COLORREF ColourAt(int x, int y) const {
        ::SetForegroundWindow(main);
        RECT r;
        ::GetWindowRect(Window(), &r);
        const WindowDc screen(nullptr);
        return ::GetPixel(screen.Get(), r.left + x, r.top + y);
    }
    bool Filled() const { return White(ColourAt(81, 9)); }
    bool Stretched() const { return Red(ColourAt(4, 4)) && !White(ColourAt(81, 9)); }
};

class Policies : public LogonBackgroundTest {
protected:
    void SetUp() override {
        LogonBackgroundTest::SetUp();
        Clean();
    }
    void TearDown() override {
        Clean();
        LogonBackgroundTest::TearDown();
    }
    static void Clean() {
        GroupPolicies::Remove();
        StopRotation();
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Quillmoth");
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Wine\\AppDefaults\\Brisvane.exe");
    }
};

// While a policy sets the picture, the band names it first, Apply and Restore are off and the hint's place
// says why, and the preview takes the policy's placement (fill: the 4:3 circle.png is cut to the 16:9 box,
// its circle reaching the box's top). The next activation after the policy went brings it all back.
TEST_F(Policies, PictureSetByPolicyTurnsApplyAndRestoreOffUntilItGoes) {
    GroupPolicies policies;
    const std::wstring picture = Fixture(L"red.jpg");
    policies.SetPath(L"Picture", picture);
    policies.SetNumber(L"Placement", 1);
    StartedProgram app;
    ASSERT_TRUE(app.main);
    const HWND apply = app.Button(L"Apply"), restore = app.Button(L"Restore Original Image");
    const HWND hint = FindControl(app.main, L"Static", L"The recommended image size should be ", true);
    const HWND buttonsOff = FindControl(app.main, L"Static", kButtonsOff);
    ASSERT_TRUE(apply && restore && hint && buttonsOff);
    const auto status = [&] {
        for (const wchar_t* start : {L"Set by your organisation: ", L"Custom logon background: "})
            if (const HWND label = FindControl(app.main, L"Static", start, true))
                return Unwrapped(Text(label));
        return std::wstring();
    };
    const std::wstring byPolicy = L"Set by your organisation: " + picture + L"\n" + kNothingInstalled;
    ASSERT_TRUE(WaitUntil([&] { return status() == byPolicy; }, 10000)) << Narrow(status());
    EXPECT_FALSE(::IsWindowEnabled(apply));
    EXPECT_FALSE(::IsWindowEnabled(restore));
    EXPECT_TRUE(::IsWindowVisible(buttonsOff));
    EXPECT_FALSE(::IsWindowVisible(hint));
    EXPECT_TRUE(::IsWindowEnabled(app.FileBox()));
    EXPECT_TRUE(::IsWindowEnabled(app.Button(L"...")));

    const PicturePane pane{app.main};
    SetText(app.FileBox(), Fixture(L"circle.png"));
    ASSERT_TRUE(WaitUntil([&] { return Text(pane.Window()) == L"Preview"; }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return pane.Filled(); }, 10000)) << "not filled as the policy says";
    ExpectEveryTextFits(app.main, 96, kMainWindowFonts);
    Screenshot(L"main-window-policy");

    // Enter in the file box presses no Apply that is off.
    PressKey(app.FileBox(), VK_RETURN);
    ASSERT_TRUE(PostedMessagesHandled(app.FileBox()));
    EXPECT_FALSE(app.program.HasWindowNow(L"#32770", L"Brisvane")) << "a message box";
    EXPECT_FALSE(::IsWindowEnabled(apply));
    EXPECT_FALSE(Switch().exists);

    // The policy goes; Settings opened and closed activates the window again.
    policies.Remove();
    const HWND dialog = app.OpenSettings();
    ASSERT_TRUE(dialog);
    ::PostMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return status() == kNothingInstalled; }, 10000)) << Narrow(status());
    EXPECT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(apply) && ::IsWindowEnabled(restore); }));
    EXPECT_FALSE(::IsWindowVisible(buttonsOff));
    EXPECT_TRUE(::IsWindowVisible(hint));
    // Stretched again, as the user's settings say: the red corner at the box's edge.
    EXPECT_TRUE(WaitUntil([&] { return pane.Stretched(); }, 10000));
    EXPECT_TRUE(app.Closes());
}

// One control of the settings dialog as a policy leaves it.
struct ControlSeen {
    const wchar_t* text; // its caption; nullptr: the folder box
    bool enabled;
    std::optional<bool> checked; // none: not looked at
};

// A visible reason in the band of pixels just below the control, at its left or to the right.
bool ReasonBelow(HWND dialog, HWND control) {
    const RECT c = ClientRectIn(control, dialog);
    for (HWND w = ::GetWindow(dialog, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        const RECT r = ClientRectIn(w, dialog);
        if (::IsWindowVisible(w) && Text(w) == kReason && r.top >= c.bottom && r.top <= c.bottom + 12 && r.left >= c.left)
            return true;
    }
    return false;
}

int ReasonsShown(HWND dialog) {
    int shown = 0;
    for (HWND w = ::GetWindow(dialog, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT))
        shown += ::IsWindowVisible(w) && Text(w) == kReason;
    return shown;
}

// The dialog shows the controls as seen, the folder box with that text, and a reason below each control
// named (a button or a label, by the start of its text) and nowhere else.
void ExpectSettingsShow(HWND dialog, const std::vector<ControlSeen>& controls, const std::wstring& folder,
                        const std::vector<const wchar_t*>& reasons) {
    for (const ControlSeen& seen : controls) {
        SCOPED_TRACE(seen.text ? Narrow(seen.text) : "the folder box");
        const HWND control = seen.text ? FindControl(dialog, L"Button", seen.text) : FindControl(dialog, L"Edit", L"", true);
        ASSERT_TRUE(control);
        EXPECT_EQ(::IsWindowEnabled(control) != FALSE, seen.enabled);
        if (seen.checked) {
            EXPECT_EQ(::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED, *seen.checked);
        }
        if (!seen.text) {
            EXPECT_EQ(Text(control), folder);
        }
    }
    for (const wchar_t* above : reasons) {
        SCOPED_TRACE(Narrow(above));
        HWND control = FindControl(dialog, L"Button", above);
        if (!control)
            control = FindControl(dialog, L"Static", above, true);
        ASSERT_TRUE(control);
        EXPECT_TRUE(ReasonBelow(dialog, control));
    }
    EXPECT_EQ(ReasonsShown(dialog), static_cast<int>(reasons.size()));
    ExpectEveryTextFits(dialog, 96);
}

// Each policy turns its controls off showing its value and says why below them; the user's stored
// choices (the opposite of every policy's) and the rotation stay as they were through OK. The policies are
// read at each opening: the last case, with none, finds everything back on.
TEST_F(Policies, SettingsShowWhatPoliciesSetAndOkStoresNoneOfIt) {
    const wchar_t kStretch[] = L"Stretch the picture to the screen";
    const wchar_t kFill[] = L"Fill the screen, cutting off what does not fit";
    const wchar_t kFit[] = L"Show the whole picture, on bars in a colour of its edges";
    const wchar_t kAllShapes[] = L"Also make a picture for every other screen shape";
    const wchar_t kSharp[] = L"Show the picture sharp on the sign-in screen (no blur)";
    const wchar_t kNotify[] = L"Notify me when a new version is available";
    const wchar_t kByName[] = L"In the order of their names";
    const wchar_t kShuffled[] = L"Shuffled, each shown once before any is shown again";
    const TempFolder rotation(L"policy-rotation");
    ::CopyFileW(Fixture(L"red.jpg").c_str(), (rotation.Path() + L"sea.jpg").c_str(), FALSE);
    const std::wstring folder = rotation.Path().substr(0, rotation.Path().size() - 1);
    const std::vector<std::pair<const wchar_t*, std::string>> stored = {
        {L"Placement", Dword(2)}, {L"PicturesForAllShapes", Dword(0)}, {L"SharpSignIn", Dword(0)},
        {L"cbxNotifyOnNewVersion", Dword(1)}};
    for (const auto& [name, data] : stored)
        SetRawValue(HKEY_LOCAL_MACHINE, kSettingsKey, name, REG_DWORD, data);

    const struct {
        const char* what;
        const wchar_t* windows;
        std::function<void()> set;
        std::vector<ControlSeen> controls;
        std::vector<const wchar_t*> reasons; // the controls a reason stands below

        std::wstring folderShown;
    } cases[] = {
        {"a picture, filled", L"win7",
         [&] {
             GroupPolicies::SetPath(L"Picture", Fixture(L"red.jpg"));
             GroupPolicies::SetNumber(L"Placement", 1);
         },
         {{kStretch, false, false}, {kFill, false, true}, {kFit, false, false}, {kAllShapes, true, false},
          {kNotify, true, true}, {kByName, false, {}}, {kShuffled, false, {}}, {nullptr, false, {}}},
         {kFit, L"The task runs "}, L""},
        {"a rotation folder, shuffled", L"win7",
         [&] {
             GroupPolicies::SetPath(L"RotationFolder", folder);
             GroupPolicies::SetNumber(L"RotationOrder", 1);
         },
         {{kFit, true, true}, {kByName, false, false}, {kShuffled, false, true}, {nullptr, false, {}}},
         {L"The task runs "}, folder},
        {"every screen shape", L"win7", [] { GroupPolicies::SetNumber(L"PicturesForAllShapes", 1); },
         {{kFit, true, true}, {kAllShapes, false, true}, {kNotify, true, true}, {kByName, true, {}}, {nullptr, true, {}}},
         {L"For a docked laptop, a projector or another resolution."}, L""},
        {"no update checks", L"win7", [] { GroupPolicies::SetNumber(L"CheckForUpdates", 0); },
         {{kNotify, false, false}, {kAllShapes, true, false}, {kStretch, true, false}}, {kNotify}, L""},
        {"none", L"win7", [] {},
         {{kFit, true, true}, {kAllShapes, true, false}, {kNotify, true, true}, {kByName, true, {}}, {nullptr, true, {}}},
         {}, L""},
        {"a sharp sign-in on Windows 10", L"win10", [] { GroupPolicies::SetNumber(L"SharpSignIn", 1); },
         {{kSharp, false, true}, {kFit, true, true}, {kNotify, true, true}}, {kSharp}, L""},
    };
    std::optional<TellsWindows> windows;
    std::unique_ptr<StartedProgram> app;
    const wchar_t* running = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GroupPolicies::Remove();
        c.set();
        if (!running || std::wstring(running) != c.windows) {
            if (app) {
                EXPECT_TRUE(app->Closes());
            }
            app.reset();
            windows.reset();
            windows.emplace(L"Brisvane.exe", c.windows);
            app = std::make_unique<StartedProgram>();
            running = c.windows;
        }
        ASSERT_TRUE(app->main);
        const HWND dialog = app->OpenSettings();
        ASSERT_TRUE(dialog);
        ExpectSettingsShow(dialog, c.controls, c.folderShown, c.reasons);
        if (std::string(c.what) == "a picture, filled")
            Screenshot(L"settings-policy");

        Click(FindControl(dialog, L"Button", L"OK"));
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(dialog); }));
        ASSERT_TRUE(PostedMessagesHandled(app->FileBox()));
        EXPECT_FALSE(app->program.HasWindowNow(L"#32770", L"Brisvane")) << "a message box";
        for (const auto& [name, data] : stored)
            EXPECT_EQ(ReadRawValue(HKEY_LOCAL_MACHINE, kSettingsKey, name).data, data) << Narrow(name);
        EXPECT_EQ(ReadRotation().folder, L"");
        EXPECT_FALSE(ReadRotationTask().exists);
    }
    EXPECT_TRUE(app->Closes());
}

} // namespace
