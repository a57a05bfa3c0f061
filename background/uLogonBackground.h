// Installing an image as the Windows 7 logon background, and restoring the stock one.
#pragma once

#include "common/UserMessage.h"
#include "common/uFunctions.h"

#include <windows.h>

#include <string>

inline constexpr wchar_t LogonBackgroundKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Authentication\\LogonUI\\Background";
inline constexpr wchar_t LogonBackgroundValue[] = L"OEMBackground";
// The logon screen reads the 64-bit view on 64-bit Windows; elsewhere the flag is ignored.
inline constexpr REGSAM LogonBackgroundView = KEY_WOW64_64KEY;

// The system folder the logon screen reads, with a trailing "\". A 32-bit program on 64-bit
// Windows reaches it through "Sysnative", past the redirection to SysWOW64.
std::wstring LogonSystemDir();
// The folder the logon screen takes its pictures from, with a trailing "\", and the picture it shows.
std::wstring LogonBackgroundsFolder();
std::wstring LogonBackgroundFile();
// A path under the logon screen's system folder as the user knows it: under "system32", not under
// the "Sysnative" alias a 32-bit program on 64-bit Windows reaches it by.
std::wstring AsTheUserKnowsIt(const std::wstring& path);
std::wstring ConvertedImageFile();
std::wstring ConverterFolder(const std::wstring& programFolder);

// The image the file box names: its text without surrounding blanks, as a full path; empty for none.
std::wstring ImageFileFromBox(const std::wstring& fileBoxText);

// What the converter is given: the image, the screen's size and the JPEG to write.
std::wstring ConverterArguments(const std::wstring& imagePath, int width, int height, const std::wstring& output);
// The converter command run by cmd.exe, for an image given by its full path.
std::wstring BuildConverterCommand(const std::wstring& programFolder, const std::wstring& imagePath, int width,
                                   int height);

// Sets OEMBackground, and nothing else; false when its key can be neither opened nor created.
// Registry errors are raised.
bool SetLogonBackgroundSwitch(bool on);

// Converts the image named in the file box and installs it. Registry errors are raised.
UserMessage InstallLogonBackground(const std::wstring& fileBoxText,
                                   const std::wstring& programFolder = GetProgramFolder());
// Switches the custom background off and removes the installed file. Registry errors are raised.
UserMessage RestoreLogonBackground();
