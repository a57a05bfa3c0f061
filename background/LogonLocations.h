// Where the Windows 7 logon screen looks for its picture and its switch, and what it accepts.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

inline constexpr wchar_t LogonBackgroundKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Authentication\\LogonUI\\Background";
inline constexpr wchar_t LogonBackgroundValue[] = L"OEMBackground";
// The logon screen reads the 64-bit view on 64-bit Windows; elsewhere the flag is ignored.
inline constexpr REGSAM LogonBackgroundView = KEY_WOW64_64KEY;
// A group policy that, when set, decides the switch whatever OEMBackground says.
inline constexpr wchar_t LogonBackgroundPolicyKey[] = L"Software\\Policies\\Microsoft\\Windows\\System";
inline constexpr wchar_t LogonBackgroundPolicyValue[] = L"UseOEMBackground";
// The logon screen shows the stock picture instead of a larger one.
inline constexpr int64_t MaxLogonPictureBytes = 256000;

// The system folder the logon screen reads, with a trailing "\". A 32-bit program on 64-bit
// Windows reaches it through "Sysnative", past the redirection to SysWOW64.
std::wstring LogonSystemDir();
// The folder the logon screen takes its pictures from, with a trailing "\", and the picture it shows.
std::wstring LogonBackgroundsFolder();
std::wstring LogonBackgroundFile();
// A path under the logon screen's system folder as the user knows it: under "system32", not under
// the "Sysnative" alias a 32-bit program on 64-bit Windows reaches it by.
std::wstring AsTheUserKnowsIt(const std::wstring& path);

// Where resolution pictures are moved out of the logon screen's way: a subfolder of its folder.
inline constexpr wchar_t SetAsideFolderName[] = L"Set aside by Brisvane";
std::wstring SetAsideFolder();
