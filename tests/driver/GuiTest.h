// What the GUI tests check the same way: texts for readable failures, and the program's user messages.
#pragma once

#include "resources/resource.h"
#include "tests/TestSupport.h"
#include "tests/driver/Driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A user message: no owner, the given icon and text, OK only.
inline void ExpectUserMessage(const MessageBoxSeen& box, LPCWSTR icon, const std::wstring& text) {
    ASSERT_TRUE(box.window) << "no message box";
    EXPECT_EQ(Narrow(box.text), Narrow(text));
    EXPECT_EQ(box.icon, icon);
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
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
        ChooseMenuItem(main, IDM_CONFIGURE1);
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
