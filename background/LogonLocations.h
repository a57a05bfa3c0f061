// Where the Windows 7 logon screen looks for its picture and its switch, and what it accepts.
#pragma once

#include "common/Journal.h"
#include "common/Registry.h"

#include <windows.h>

#include <cstdint>
#include <map>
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

// The pictures the logon screen prefers to backgroundDefault.jpg in the same folder, each for the screens
// of its shape (width / height); only when none fits the screen does it stretch backgroundDefault.jpg.
struct ShapePicture {
    const wchar_t* name;
    int width, height;
};
inline constexpr ShapePicture ShapePictures[] = {
    {L"background768x1280.jpg", 768, 1280},   {L"background900x1440.jpg", 900, 1440},
    {L"background960x1280.jpg", 960, 1280},   {L"background1024x1280.jpg", 1024, 1280},
    {L"background1280x1024.jpg", 1280, 1024}, {L"background1024x768.jpg", 1024, 768},
    {L"background1280x960.jpg", 1280, 960},   {L"background1600x1200.jpg", 1600, 1200},
    {L"background1440x900.jpg", 1440, 900},   {L"background1920x1200.jpg", 1920, 1200},
    {L"background1280x768.jpg", 1280, 768},   {L"background1360x768.jpg", 1360, 768},
};

// The pictures this program wrote beside backgroundDefault.jpg, by name, with their sizes in bytes: a
// file of that name and size is still the program's. Kept under HKEY_LOCAL_MACHINE.
inline constexpr wchar_t WrittenPicturesKey[] = BRISVANE_PRODUCT_KEY L"\\Written pictures";
using WrittenPictureList = std::map<std::wstring, int64_t>;
// Empty when nothing is recorded, or the record cannot be read.
WrittenPictureList WrittenPictures();
// Replaces the record through the journal; false when it could not be written.
bool RecordWrittenPictures(Journal& journal, const WrittenPictureList& pictures);
// Removes the record; false when it could not be removed.
bool ForgetWrittenPictures();
// Whether the file of that name and size in the backgrounds folder is one the program wrote.
bool IsWrittenPicture(const WrittenPictureList& written, const std::wstring& name, int64_t bytes);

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
