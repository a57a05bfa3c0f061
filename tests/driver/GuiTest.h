// What the GUI tests check the same way: texts for readable failures, and the program's user messages.
#pragma once

#include "tests/driver/Driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::string Narrow(const std::wstring& w) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(n, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// A user message: no owner, the given icon and text, OK only.
inline void ExpectUserMessage(const MessageBoxSeen& box, LPCWSTR icon, const std::wstring& text) {
    ASSERT_TRUE(box.window) << "no message box";
    EXPECT_EQ(Narrow(box.text), Narrow(text));
    EXPECT_EQ(box.icon, icon);
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_EQ(box.buttons, std::vector<int>{IDOK});
}
