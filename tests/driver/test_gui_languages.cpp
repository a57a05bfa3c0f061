// The windows in the Windows display language this driver is started in (under Wine, the locale of
// LC_ALL): each shows that language's texts, and every text fits its box in the control's own font, at
// 96 and 144 dpi; so does a message box's.
#include "common/Language.h"
#include "resources/Texts.h"
#include "resources/resource.h"
#include "tests/LoopbackServer.h"
#include "tests/TestSupport.h"
#include "tests/driver/Driver.h"
#include "tests/driver/GuiTest.h"
#include "ui/FormFont.h"
#include "ui/TextFit.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A control's text as it is drawn in the control's own font, and the part of its box that shows.
struct TextInBox {
    std::wstring text;
    SIZE needed;
    SIZE room;
    int toEdge; // from its left to its parent's right edge, for the record
};

// The room a button's edges, or a check box's box, take beside its text.
int Beside(HWND control, int dpi) {
    const LONG kind = ::GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
    const bool box = kind == BS_AUTOCHECKBOX || kind == BS_AUTORADIOBUTTON || kind == BS_CHECKBOX ||
                     kind == BS_RADIOBUTTON;
    return ::MulDiv(box ? 18 : 8, dpi, 96);
}

// The texts written in another size or weight than the forms' own, as their descriptions make them.
struct OwnFont {
    std::wstring text;
    int height = -11;
    bool bold = false;
};
std::vector<OwnFont> OwnFonts() {
    return {{L"Brisvane", -19},
            {Text(IDS_MAIN_BANNER_LOGON), -12},
            {Text(IDS_MAIN_BANNER_LOCK_SCREEN), -12},
            {Text(IDS_MAIN_FILE_LABEL), -11, true},
            {Text(IDS_MAIN_APPLY), -11, true},
            {Text(IDS_UPDATE_NOTICE, {L"1.0.0.1"}), -11, true}};
}

// The control's font made again in this process, which cannot select another's: the face and character
// set of the language spoken, the size and weight its form gives the text.
UniqueFont FontOf(const std::wstring& text, int dpi) {
    OwnFont own;
    for (const OwnFont& f : OwnFonts())
        if (f.text == text)
            own = f;
    const FormFace face = FormFontFace();
    return UniqueFont(::CreateFontW(::MulDiv(own.height, dpi, 96), 0, 0, 0, own.bold ? FW_BOLD : FW_NORMAL, FALSE,
                                    FALSE, FALSE, face.charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                    DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face.name.c_str()));
}

// Every visible label, link, button and box of the form with what its text needs and the room it has:
// its box, cut by its parent's client area, the form's, and (for the form's own controls) the panels at
// the form's bottom.
std::vector<TextInBox> TextsInBoxes(HWND form, int dpi) {
    std::vector<HWND> controls;
    ::EnumChildWindows(form, CollectWindow, reinterpret_cast<LPARAM>(&controls));
    RECT client;
    ::GetClientRect(form, &client);
    std::vector<TextInBox> texts;
    for (const HWND control : controls) {
        wchar_t name[32] = {};
        ::GetClassNameW(control, name, 32);
        const std::wstring className = name;
        const LONG style = ::GetWindowLongW(control, GWL_STYLE);
        const bool label = className == L"Static" && (style & SS_TYPEMASK) == SS_LEFT;
        const bool button = className == L"Button" && (style & BS_TYPEMASK) != BS_GROUPBOX;
        if ((!label && !button && className != L"SysLink") || !::IsWindowVisible(control))
            continue;
        const std::wstring text = className == L"SysLink" ? WithoutMarkup(Text(control)) : Text(control);
        if (text.empty())
            continue;
        const WindowDc dc(nullptr);
        const UniqueFont made = FontOf(Unwrapped(text), dpi);
        const SelectedObject font(dc.Get(), made.Get());
        RECT measured = {};
        ::DrawTextW(dc.Get(), text.c_str(), -1, &measured, DT_CALCRECT | DT_NOPREFIX);
        if (button)
            measured.right += Beside(control, dpi);
        RECT box = ClientRectIn(control, form), parent;
        ::GetClientRect(::GetParent(control), &parent);
        ::MapWindowPoints(::GetParent(control), form, reinterpret_cast<POINT*>(&parent), 2);
        if (::GetParent(control) == form)
            for (HWND other = ::GetWindow(form, GW_CHILD); other; other = ::GetWindow(other, GW_HWNDNEXT)) {
                const RECT r = ClientRectIn(other, form);
                if (other != control && r.left == 0 && r.right == client.right && r.top > box.top &&
                    ::IsWindowVisible(other))
                    box.bottom = std::min(box.bottom, r.top);
            }
        RECT shown, inForm;
        ::IntersectRect(&inForm, &box, &client);
        ::IntersectRect(&shown, &inForm, &parent);
        texts.push_back({text, {measured.right, measured.bottom}, {shown.right - shown.left, shown.bottom - shown.top},
                         static_cast<int>(std::min(parent.right, client.right) - box.left)});
    }
    return texts;
}

// No text wider or taller than the room it has; the widest against its room goes to the test's output.
void ExpectTextsFit(HWND form, const char* formName, int dpi) {
    SCOPED_TRACE(formName);
    const TextInBox* widest = nullptr;
    const std::vector<TextInBox> texts = TextsInBoxes(form, dpi);
    for (const TextInBox& t : texts) {
        EXPECT_LE(t.needed.cx, t.room.cx) << "too wide: " << Narrow(t.text);
        EXPECT_LE(t.needed.cy, t.room.cy) << "too tall: " << Narrow(t.text);
        if (!widest || t.needed.cx > widest->needed.cx)
            widest = &t;
    }
    if (widest)
        std::printf("%s %s at %d dpi: widest text %ld pixels, box %ld, room to the edge %d: %s\n",
                    Narrow(CurrentLanguage().tag).c_str(), formName, dpi, widest->needed.cx, widest->room.cx,
                    widest->toEdge, Narrow(widest->text).c_str());
}

// The control of the class that shows the text, broken into lines or not.
HWND FindShowing(HWND form, const wchar_t* className, const std::wstring& text) {
    std::vector<HWND> controls;
    ::EnumChildWindows(form, CollectWindow, reinterpret_cast<LPARAM>(&controls));
    for (const HWND control : controls) {
        wchar_t name[32] = {};
        ::GetClassNameW(control, name, 32);
        if (std::wstring(name) == className && Unwrapped(WithoutMarkup(Text(control))) == text)
            return control;
    }
    return nullptr;
}

// The key texts of a window, in the language spoken; in any language but English each differs from
// the English one, which a missing translation would show.
void ExpectTexts(HWND form, const std::vector<std::pair<const wchar_t*, UINT>>& texts) {
    const Language& spoken = CurrentLanguage();
    for (const auto& [className, id] : texts) {
        const std::wstring text = Text(id);
        SCOPED_TRACE(Narrow(text));
        EXPECT_NE(FindShowing(form, className, text), nullptr) << "not shown";
        if (std::wstring(spoken.tag) != L"en") {
            UseLanguage(*LanguageByTag(L"en"));
            EXPECT_NE(Text(id), text) << "not translated";
            UseLanguage(spoken);
        }
    }
}

TEST(Languages, WindowsShowTheDisplayLanguageAndFitItsWords) {
    UseLanguage(WindowsLanguage());
    const std::wstring tag = CurrentLanguage().tag;
    std::printf("Windows display language: %s\n", Narrow(tag).c_str());
    ScreenSize screen(1920, 1080); // room for every window at 144 dpi
    ASSERT_TRUE(screen.Changed());
    LoopbackServer server{SiteCertificate::Trusted};
    server.Serve("https://www.quillmoth.com/check-updates/brisvane", Answer(200, "Version=1.0.0.1"));
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        const UserDpi userDpi(static_cast<DWORD>(dpi));
        ProxiedProgram app(server.Port());
        ASSERT_TRUE(app.main);
        ExpectTexts(app.main, {{L"Button", IDS_MAIN_APPLY}, {L"Button", IDS_MAIN_RESTORE},
                               {L"Button", IDS_MAIN_EXIT}, {L"Static", IDS_MAIN_FILE_LABEL}});
        ExpectTextsFit(app.main, "main window", dpi);
        if (dpi == 96 && (tag == L"de" || tag == L"ja"))
            Screenshot(L"language-" + tag + L"-main-window");

        // A message box: its text in the language, whole.
        SetText(app.FileBox(), L"C:\\no such folder\\sea.png");
        Click(FindShowing(app.main, L"Button", Text(IDS_MAIN_APPLY)));
        const MessageBoxSeen box = WaitForMessageBox(app.program);
        EXPECT_EQ(Narrow(box.text), Narrow(Text(IDS_INSTALL_NO_SUCH_FILE)));
        ExpectMessageTextFits(box);
        Dismiss(box);

        ChooseMenuItem(app.main, IDM_CONFIGURE);
        const HWND settings = app.program.WaitForWindow(L"TFrmSettings", Text(IDS_SETTINGS_CAPTION).c_str());
        ASSERT_TRUE(settings);
        ExpectTexts(settings, {{L"Button", IDS_SETTINGS_NOTIFY}, {L"Button", IDS_SETTINGS_STRETCH}});
        ExpectTextsFit(settings, "settings", dpi);
        if (dpi == 96 && tag == L"ru")
            Screenshot(L"language-ru-settings");
        Click(FindControl(settings, L"Button", Text(IDS_SETTINGS_OK)));
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(settings); }));

        ChooseMenuItem(app.main, IDM_CHECK_FOR_UPDATES);
        const HWND notice = app.program.WaitForWindow(L"TFrmUpdate", L"Brisvane");
        ASSERT_TRUE(notice);
        ASSERT_TRUE(WaitUntil([&] { return ::IsWindowVisible(notice) != FALSE; }));
        ExpectTexts(notice, {{L"Button", IDS_UPDATE_YES}, {L"Static", IDS_UPDATE_QUESTION}});
        ExpectTextsFit(notice, "update notice", dpi);
        Click(FindControl(notice, L"Button", Text(IDS_UPDATE_NO)));
        ASSERT_TRUE(WaitUntil([&] { return !::IsWindowVisible(notice); }));
        EXPECT_TRUE(app.Closes());
    }
}

} // namespace
