// What the GUI tests check the same way: texts for readable failures, and the program's user messages.
#pragma once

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
