#include "background/LogonLocations.h"

#include "common/Handles.h"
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

WrittenPictureList WrittenPictures() {
    WrittenPictureList written;
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, WrittenPicturesKey, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return written;
    const UniqueKey key(opened);
    for (DWORD i = 0;; ++i) {
        wchar_t name[MAX_PATH];
        DWORD nameLength = MAX_PATH, type = 0, size = sizeof(int64_t);
        int64_t bytes = 0;
        const LSTATUS status = ::RegEnumValueW(key.Get(), i, name, &nameLength, nullptr, &type,
                                               reinterpret_cast<BYTE*>(&bytes), &size);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status == ERROR_SUCCESS && type == REG_QWORD && size == sizeof(bytes))
            written[name] = bytes;
    }
    return written;
}

bool RecordWrittenPictures(const WrittenPictureList& pictures) {
    const LSTATUS cleared = ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, WrittenPicturesKey);
    if (cleared != ERROR_SUCCESS && cleared != ERROR_FILE_NOT_FOUND)
        return false;
    if (pictures.empty())
        return true;
    HKEY created = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, WrittenPicturesKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &created,
                          nullptr) != ERROR_SUCCESS)
        return false;
    const UniqueKey key(created);
    for (const auto& [name, bytes] : pictures)
        if (::RegSetValueExW(key.Get(), name.c_str(), 0, REG_QWORD, reinterpret_cast<const BYTE*>(&bytes),
                             sizeof(bytes)) != ERROR_SUCCESS)
            return false;
    return true;
}

bool IsWrittenPicture(const WrittenPictureList& written, const std::wstring& name, int64_t bytes) {
    for (const auto& [recorded, size] : written)
        if (size == bytes && ::CompareStringOrdinal(recorded.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL)
            return true;
    return false;
}
