// Text: joining, trimming, replacing, and 8-bit text made wide.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The texts one after another, with the separator between them.
std::wstring Join(const std::vector<std::wstring>& texts, const std::wstring& separator);
// Removes leading and trailing blanks and control characters.
std::wstring Trim(const std::wstring& text);
// Every occurrence of `from` (letter case ignored) replaced by `to`, scanning left to right.
std::wstring ReplaceAllIgnoringCase(const std::wstring& text, const std::wstring& from, const std::wstring& to);
// 8-bit text in the system's ANSI code page, up to its first NUL, as wide text.
std::wstring AnsiToWide(std::string_view text);
