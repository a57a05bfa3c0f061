/*
 * Stateless string helpers that leave their input unchanged and return a new string.
 */
#include "common/Text.h"

#include <windows.h>

std::wstring Join(const std::vector<std::wstring>& texts, const std::wstring& separator) {
    std::wstring joined;
    for (const std::wstring& text : texts)
        joined += (joined.empty() ? L"" : separator) + text;
    return joined;
}

std::wstring Trim(const std::wstring& text) {
    const auto blank = [](wchar_t c) { return c <= L' '; };
    size_t first = 0, last = text.size();
    // The two ends stop where they meet, so a text of blanks alone gives an empty one.
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::wstring ReplaceAllIgnoringCase(const std::wstring& text, const std::wstring& from, const std::wstring& to) {
    // An empty `from` would match without moving i on, and the loop would never end.
    if (from.empty())
        return text;
    const int n = static_cast<int>(from.size());
    std::wstring result;
    size_t i = 0;
    while (i < text.size()) {
        if (text.size() - i >= from.size() &&
            ::CompareStringOrdinal(text.c_str() + i, n, from.c_str(), n, TRUE) == CSTR_EQUAL) {
            // What is added is not scanned again: "a" to "aa" turns "Aa" into "aaaa".
            result += to;
            i += from.size();
        } else {
            result += text[i++];
        }
    }
    return result;
}

std::wstring AnsiToWide(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    if (text.empty())
        return {};
    // The length passed leaves out any NUL, so n counts none and the second call fills `wide`
    // exactly.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(n, L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}
