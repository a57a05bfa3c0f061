#include "background/LogonLocations.h"

#include "common/uFunctions.h"

namespace {

bool IsWow64() {
    BOOL wow64 = FALSE;
    return ::IsWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

} // namespace

std::wstring LogonSystemDir() {
    if (!IsWow64())
        return GetSystemDir();
    wchar_t windows[MAX_PATH + 1] = {};
    ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
    std::wstring dir = windows;
    if (dir.empty() || dir.back() != L'\\')
        dir += L'\\';
    return dir + L"Sysnative\\";
}

std::wstring LogonBackgroundsFolder() { return LogonSystemDir() + L"oobe\\info\\backgrounds\\"; }

std::wstring LogonBackgroundFile() { return LogonBackgroundsFolder() + L"backgroundDefault.jpg"; }

std::wstring AsTheUserKnowsIt(const std::wstring& path) {
    const std::wstring logon = LogonSystemDir();
    return path.rfind(logon, 0) == 0 ? GetSystemDir() + path.substr(logon.size()) : path;
}

std::wstring SetAsideFolder() { return LogonBackgroundsFolder() + SetAsideFolderName + L"\\"; }
