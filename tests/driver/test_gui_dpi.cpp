// The windows at the dpi a user may choose: each one its 96-dpi layout scaled, every text whole, and the
// installed picture of the screen's real size.
#include "background/InstallSteps.h"
#include "background/LogonState.h"
#include "resources/resource.h"
#include "tests/LogonBackgroundTest.h"
#include "tests/LoopbackServer.h"
#include "tests/TestSupport.h"
#include "tests/driver/Driver.h"
#include "tests/driver/GuiTest.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

int At(int designed, int dpi) { return ::MulDiv(designed, dpi, 96); }

// A control as its form's description places it at 96 dpi, in the form's client area. A label takes the
// size of its text: width 0, only its top left corner is placed (or, for one that moves left where its
// text would not fit, only its top). A control on a panel aligned to the form's bottom names that panel's
// height and its top within it.
struct Designed {
    const wchar_t* className;
    const wchar_t* text;
    int left, top, width = 0, height = 0;
    int bottomPanel = 0;
    bool bold = false;
    bool movesLeft = false;
};

struct DesignedForm {
    const char* name;
    int clientWidth, clientHeight;
    std::vector<Designed> controls;
};

const DesignedForm kMain = {"main window", 694, 352, {
    {L"Static", L"Brisvane", 93, 11},
    {L"Static", L"Change Windows 7 logon background image", 93, 40},
    {L"Static", L"Select custom wallpaper image file:", 24, 112},
    {L"Edit", L"", 24, 136, 440, 23},
    {L"Button", L"...", 470, 135, 75, 25},
    {L"SysLink", L"<a>Use the desktop picture</a>", 470, 112, 201, 17},
    {L"Button", L"Apply", 550, 135, 121, 25, 0, true},
    {L"Button", L"Restore Original Image", 151, 16, 193, 25, 60},
    {L"Button", L"Exit", 24, 16, 121, 25, 60},
    {L"SysLink", L"<a>Visit us at www.quillmoth.com</a>", 532, 22, 0, 0, 60, false, true},
}};
const DesignedForm kSettings = {"settings", 476, 448, {
    {L"Button", L"Notify me when a new version is available", 24, 32, 409, 17},
    {L"Static", L"When the picture and the screen differ in shape:", 24, 70},
    {L"Button", L"Stretch the picture to the screen", 40, 92, 409, 17},
    {L"Button", L"Fill the screen, cutting off what does not fit", 40, 114, 409, 17},
    {L"Button", L"Show the whole picture, on bars in a colour of its edges", 40, 136, 409, 17},
    {L"Button", L"Also make a picture for every other screen shape", 24, 170, 425, 17},
    {L"Static", L"For a docked laptop, a projector or another resolution.", 40, 190},
    {L"Static", L"Change the picture at each sign-in, from this folder:", 24, 226},
    {L"Edit", L"", 24, 248, 344, 23},
    {L"Button", L"...", 374, 247, 75, 25},
    {L"Button", L"In the order of their names", 40, 282, 409, 17},
    {L"Button", L"Shuffled, each shown once before any is shown again", 40, 304, 409, 17},
    {L"Static", L"Language:", 24, 359},
    {L"ComboBox", L"Windows display language (English)", 104, 355},
    {L"Button", L"OK", 24, 16, 97, 25, 57},
}};
const DesignedForm kNotice = {"update notice", 558, 225, {
    {L"Static", L"The new version v1.0.0.1 is available for download.", 24, 32},
    {L"Static", L"Would you like to visit the website to download it (recommended) ?", 24, 58},
    {L"Static", L"Make sure to close the application before install the new version.", 24, 84},
    {L"Button", L"Yes", 24, 20, 105, 25, 65},
    {L"Button", L"No", 135, 20, 105, 25, 65},
}};

// The width of a text in the forms' font (Tahoma, -11 pixels at 96 dpi) at the dpi.
int TextWidth(const std::wstring& text, int dpi, bool bold) {
    const WindowDc screen(nullptr);
    const UniqueFont font(::CreateFontW(At(-11, dpi), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                        DEFAULT_PITCH | FF_DONTCARE, L"Tahoma"));
    const SelectedObject selected(screen.Get(), font.Get());
    SIZE size = {};
    ::GetTextExtentPoint32W(screen.Get(), text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

// The sizes of a form's labels, by text, as they came out at 96 dpi.
using LabelSizes = std::map<std::wstring, SIZE>;

// The form at the dpi is the 96-dpi one scaled: its client size exactly, each control within a pixel of
// rounding. Labels keep their text's size at 96 dpi scaled (so their fonts scale) and lie whole inside
// their parent; the text of buttons and check boxes fits them. Returns the labels' sizes.
LabelSizes ExpectScaled(HWND form, const DesignedForm& designed, int dpi, const LabelSizes& at96) {
    SCOPED_TRACE(std::string(designed.name) + " at " + std::to_string(dpi) + " dpi");
    LabelSizes labels;
    ExpectFixedFrame(form, At(designed.clientWidth, dpi), At(designed.clientHeight, dpi));
    for (const Designed& c : designed.controls) {
        SCOPED_TRACE(Narrow(c.text));
        const HWND control = FindControl(form, c.className, c.text);
        if (!control) {
            ADD_FAILURE() << "not found";
            continue;
        }
        const RECT r = ClientRectIn(control, form);
        const int top = c.bottomPanel ? At(designed.clientHeight, dpi) - At(c.bottomPanel, dpi) + At(c.top, dpi)
                                      : At(c.top, dpi);
        if (c.movesLeft)
            EXPECT_LE(r.left, At(c.left, dpi));
        else
            EXPECT_NEAR(r.left, At(c.left, dpi), 1);
        EXPECT_NEAR(r.top, top, 1);
        if (c.width) {
            EXPECT_NEAR(r.right - r.left, At(c.width, dpi), 1);
            EXPECT_NEAR(r.bottom - r.top, At(c.height, dpi), 1);
        }
        if (std::wstring(c.className) == L"Static" || (std::wstring(c.className) == L"SysLink" && !c.width)) {
            const SIZE size = {r.right - r.left, r.bottom - r.top};
            labels[c.text] = size;
            RECT parent;
            ::GetClientRect(::GetParent(control), &parent);
            RECT inParent;
            ::GetWindowRect(control, &inParent);
            ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&inParent), 2);
            EXPECT_LE(inParent.right, parent.right) << "cut at the right";
            EXPECT_LE(inParent.bottom, parent.bottom) << "cut at the bottom";
            if (const auto was = at96.find(c.text); was != at96.end()) {
                // Text does not scale to the pixel: hinting rounds each letter.
                EXPECT_NEAR(size.cx, At(was->second.cx, dpi), At(was->second.cx, dpi) / 10 + 1);
                EXPECT_NEAR(size.cy, At(was->second.cy, dpi), At(was->second.cy, dpi) / 10 + 1);
            }
        } else if (std::wstring(c.className) == L"Button") {
            // A check box's box, or a button's edges, and a little room.
            const LONG kind = ::GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
            const bool checkBox = kind == BS_AUTOCHECKBOX || kind == BS_AUTORADIOBUTTON;
            EXPECT_LE(TextWidth(c.text, dpi, c.bold) + At(checkBox ? 18 : 8, dpi), r.right - r.left) << "text cut";
        }
    }
    return labels;
}

// Every form at 96 dpi (the base), 120, 144 and 192 dpi, each left on screen for a screenshot.
TEST(Dpi, EveryFormIsItsDesignScaled) {
    ScreenSize screen(1920, 1080); // room for the main window at 192 dpi
    ASSERT_TRUE(screen.Changed());
    LoopbackServer server{SiteCertificate::Trusted};
    server.Serve("https://www.quillmoth.com/check-updates/brisvane", Answer(200, "Version=1.0.0.1"));

    std::map<const DesignedForm*, LabelSizes> at96;
    const auto check = [&](HWND form, const DesignedForm& designed, int dpi) {
        const LabelSizes labels = ExpectScaled(form, designed, dpi, at96[&designed]);
        ExpectEveryTextFits(form, dpi,
                            &designed == &kMain     ? kMainWindowFonts
                            : &designed == &kNotice ? std::vector<TextFont>{{L"The new version", -11, true}}
                                                    : std::vector<TextFont>{});
        if (dpi == 96)
            at96[&designed] = labels;
    };
    for (const int dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE(dpi);
        const UserDpi userDpi(static_cast<DWORD>(dpi));
        ProxiedProgram app(server.Port());
        ASSERT_TRUE(app.main);
        const std::wstring name = L"dpi-" + std::to_wstring(dpi) + L"-";
        check(app.main, kMain, dpi);
        Screenshot(name + L"main-window");

        const HWND settings = app.OpenSettings();
        ASSERT_TRUE(settings);
        check(settings, kSettings, dpi);
        Screenshot(name + L"settings");
        Click(FindControl(settings, L"Button", L"OK"));
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(settings); }));

        ChooseMenuItem(app.main, IDM_CHECK_FOR_UPDATES);
        const HWND notice = app.program.WaitForWindow(L"TFrmUpdate", L"Brisvane");
        ASSERT_TRUE(notice);
        ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(notice) != FALSE; }));
        check(notice, kNotice, dpi);
        Screenshot(name + L"update-notice");
        Click(FindControl(notice, L"Button", L"No"));
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(notice); }));
        EXPECT_TRUE(app.Closes());
    }
}

// At 150 % the picture still has the screen's own pixels: a program Windows thought was not dpi-aware
// would be told a screen of 1280 x 720 here, and make a picture of that size.
class DpiInstall : public LogonBackgroundTest {};

TEST_F(DpiInstall, ApplyAt144DpiMakesThePictureOfTheScreensPixels) {
    ScreenSize screen(1920, 1080);
    ASSERT_TRUE(screen.Changed());
    const UserDpi userDpi(144);
    StartedProgram app;
    ASSERT_TRUE(app.main);
    // The program runs at 144 dpi: its window is its design made half as large again.
    RECT client;
    ::GetClientRect(app.main, &client);
    ASSERT_EQ(client.right, At(694, 144));
    EXPECT_NE(FindControl(app.main, L"Static", L"The recommended image size should be 1920 x 1080px"), nullptr);
    SetText(app.FileBox(), Fixture(L"small.png"));
    Click(app.Button(L"Apply"));
    const MessageBoxSeen box = WaitForMessageBox(app.program);
    EXPECT_EQ(Narrow(box.text), "The new Windows logon background has been saved successfully.");
    EXPECT_EQ(box.icon, IDI_INFORMATION); // drawn half as large again
    Dismiss(box);
    const LogonBackgroundState state = ReadLogonBackgroundState();
    EXPECT_EQ(state.width, 1920);
    EXPECT_EQ(state.height, 1080);
    EXPECT_TRUE(app.Closes());
}

} // namespace
