// What the GUI tests check the same way: texts for readable failures, and the program's user messages.
#pragma once

#include "resources/resource.h"
#include "tests/PolicyTest.h"
#include "tests/TestSupport.h"
#include "tests/driver/Driver.h"
#include "ui/TextFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// A user message: no owner, the given icon and text, OK only.
inline void ExpectUserMessage(const MessageBoxSeen& box, LPCWSTR icon, const std::wstring& text) {
    ASSERT_TRUE(box.window) << "no message box";
    EXPECT_EQ(Narrow(box.text), Narrow(text));
    EXPECT_EQ(box.icon, icon);
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
}

// The dpi of the programs started while the object lives, as Control Panel sets it for the user.
class UserDpi {
public:
    explicit UserDpi(DWORD dpi) { ::RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_DWORD, &dpi, sizeof(dpi)); }
    ~UserDpi() { ::RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue); }
    UserDpi(const UserDpi&) = delete;
    UserDpi& operator=(const UserDpi&) = delete;

private:
    static constexpr wchar_t kKey[] = L"Control Panel\\Desktop";
    static constexpr wchar_t kValue[] = L"LogPixels";
};

// A message box's text shows whole: wrapped as its static control wraps it, in the system's message
// font, it takes no more than the control's box.
inline void ExpectMessageTextFits(const MessageBoxSeen& box) {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    ASSERT_TRUE(::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0));
    const UniqueFont made(::CreateFontIndirectW(&metrics.lfMessageFont));
    const HWND text = FindControl(box.window, L"Static", box.text);
    ASSERT_TRUE(text);
    RECT r;
    ::GetClientRect(text, &r);
    const WindowDc dc(nullptr);
    const SelectedObject font(dc.Get(), made.Get());
    RECT measured = {0, 0, r.right, 0};
    ::DrawTextW(dc.Get(), box.text.c_str(), -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    EXPECT_LE(measured.right, r.right) << "too wide: " << Narrow(box.text);
    EXPECT_LE(measured.bottom, r.bottom) << "too tall: " << Narrow(box.text);
}

// A rotation as the task leaves it, written where the program reads it.
inline void SetRotationRecord(const std::wstring& folder, const std::wstring& next, const std::wstring& program = L"") {
    const std::wstring key = L"Software\\Quillmoth\\Brisvane\\Rotation";
    SetRawValue(HKEY_LOCAL_MACHINE, key, L"Folder", REG_SZ, TextData(folder));
    SetRawValue(HKEY_LOCAL_MACHINE, key, L"Next", REG_SZ, TextData(next));
    if (!program.empty())
        SetRawValue(HKEY_LOCAL_MACHINE, key, L"Program", REG_SZ, TextData(program));
}

// A label's or link's text as it was set: the program breaks a line that would not fit after a space or
// a path's separator, which stays at the line's end, or after a kana, an ideograph or a closing mark.
inline std::wstring Unwrapped(const std::wstring& shown) {
    const auto breaksAfter = [](wchar_t c) {
        return c == L' ' || c == L'\\' || c == L'/' || (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
               (c >= 0xFF00 && c <= 0xFFEF);
    };
    std::wstring text;
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i] != L'\n' || i == 0 || !breaksAfter(shown[i - 1]))
            text += shown[i];
    return text;
}

// A font of the forms other than their own (Tahoma, -11 pixels at 96 dpi), by the text that starts with
// `text`. Another process's font cannot be selected, so the test makes the same.
struct TextFont {
    const wchar_t* text;
    int height = -11;
    bool bold = false;
};

inline BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// The main window's fonts other than the form's own.
inline const std::vector<TextFont> kMainWindowFonts = {
    {L"Brisvane", -19}, {L"Change ", -12}, {L"Select custom wallpaper image file:", -11, true}};

// Every label and link of the form shows whole: its text, measured with its font at the dpi, is no wider
// and no taller than the part of its box inside the client area and above the panels at the form's
// bottom. Returns the widest line's width and the room to the window's edge it had, for the record.
inline std::pair<int, int> ExpectEveryTextFits(HWND form, int dpi, const std::vector<TextFont>& fonts = {}) {
    RECT client;
    ::GetClientRect(form, &client);
    std::vector<HWND> controls;
    ::EnumChildWindows(form, CollectWindow, reinterpret_cast<LPARAM>(&controls));
    std::pair<int, int> widest = {0, 0};
    for (const HWND control : controls) {
        wchar_t className[32] = {};
        ::GetClassNameW(control, className, 32);
        const LONG style = ::GetWindowLongW(control, GWL_STYLE);
        const bool label = std::wstring(className) == L"Static" && (style & SS_TYPEMASK) == SS_LEFT;
        if ((!label && std::wstring(className) != L"SysLink") || !::IsWindowVisible(control))
            continue;
        const std::wstring text = label ? Text(control) : WithoutMarkup(Text(control));
        TextFont own = {L""};
        for (const TextFont& f : fonts)
            if (text.rfind(f.text, 0) == 0)
                own = f;
        const UniqueFont made(::CreateFontW(::MulDiv(own.height, dpi, 96), 0, 0, 0, own.bold ? FW_BOLD : FW_NORMAL,
                                            FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                            L"Tahoma"));
        const WindowDc dc(nullptr);
        const SelectedObject font(dc.Get(), made.Get());
        RECT measured = {};
        ::DrawTextW(dc.Get(), text.c_str(), -1, &measured, DT_CALCRECT | DT_NOPREFIX);
        RECT box = ClientRectIn(control, form);
        // The form's own controls end where the panels aligned to its bottom begin.
        if (::GetParent(control) == form)
            for (HWND other = ::GetWindow(form, GW_CHILD); other; other = ::GetWindow(other, GW_HWNDNEXT)) {
                const RECT r = ClientRectIn(other, form);
                if (other != control && r.left == 0 && r.right == client.right && r.top > box.top && ::IsWindowVisible(other))
                    box.bottom = std::min(box.bottom, r.top);
            }
        RECT shown;
        ::IntersectRect(&shown, &box, &client);
        EXPECT_LE(measured.right, shown.right - shown.left) << "too wide: " << Narrow(text);
        EXPECT_LE(measured.bottom, shown.bottom - shown.top) << "too tall: " << Narrow(text);
        if (measured.right > widest.first)
            widest = {measured.right, static_cast<int>(client.right - box.left)};
    }
    return widest;
}

// Where a control of a form should sit, in the form's client area. Labels size themselves to their
// text, so for them (right left at 0) only the top left corner counts.
struct ControlPlace {
    const wchar_t* className;
    const wchar_t* text;
    RECT place;
};

inline void ExpectPlaces(HWND form, const std::vector<ControlPlace>& controls) {
    for (const ControlPlace& c : controls) {
        SCOPED_TRACE(Narrow(c.text));
        const HWND control = FindControl(form, c.className, c.text);
        ASSERT_TRUE(control);
        const RECT r = ClientRectIn(control, form);
        EXPECT_EQ(r.left, c.place.left);
        EXPECT_EQ(r.top, c.place.top);
        if (c.place.right) {
            EXPECT_EQ(r.right, c.place.right);
            EXPECT_EQ(r.bottom, c.place.bottom);
        }
    }
}

// A freshly started Brisvane and its main window, where most GUI tests begin.
struct StartedProgram {
    explicit StartedProgram(const std::wstring& exe = ProgramUnderTest()) : program(exe) {}
    RunningProgram program;
    HWND main = program.MainWindow();

    HWND Button(const wchar_t* caption) const { return FindControl(main, L"Button", caption); }
    HWND FileBox() const { return FindControl(main, L"Edit", L"", true); }
    // Settings > Configure, once the dialog shows.
    HWND OpenSettings() const {
        ChooseMenuItem(main, IDM_CONFIGURE);
        return program.WaitForWindow(L"TFrmSettings", L"Settings");
    }
    // Whether the program ends on its own, with exit code 0.
    bool Ends() const {
        DWORD code = 1;
        return program.WaitForExit(20000, &code) && code == 0;
    }
    // Closes the main window as its close box does; whether the program then ends with exit code 0.
    bool Closes() const {
        ::PostMessageW(main, WM_CLOSE, 0, 0);
        return Ends();
    }
};

// The proxy named by http_proxy, which a program started while it lives inherits.
struct Proxy {
    explicit Proxy(uint16_t port) : proxy(L"http_proxy", L"http://127.0.0.1:" + std::to_wstring(port)) {}
    EnvironmentVariable proxy;
};

// Brisvane, its web requests going through a proxy on 127.0.0.1 at the given port.
struct ProxiedProgram : Proxy, StartedProgram {
    explicit ProxiedProgram(uint16_t proxyPort) : Proxy(proxyPort) {}
};

// Waits until the program has handled every message posted to its windows so far: a mark posted after
// them to its file box (a text limit nobody else sets) has been handled, and messages posted to one
// thread are handled in order.
inline bool PostedMessagesHandled(HWND fileBox) {
    static WPARAM mark = 70000;
    ++mark;
    ::PostMessageW(fileBox, EM_SETLIMITTEXT, mark, 0);
    return WaitUntil([&] { return static_cast<WPARAM>(::SendMessageW(fileBox, EM_GETLIMITTEXT, 0, 0)) == mark; });
}

// A form of the designed client size, with a single fixed border and only the system-menu icon.
inline void ExpectFixedFrame(HWND form, int clientWidth, int clientHeight) {
    RECT client;
    ::GetClientRect(form, &client);
    EXPECT_EQ(client.right, clientWidth);
    EXPECT_EQ(client.bottom, clientHeight);
    const LONG style = ::GetWindowLongW(form, GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
}
