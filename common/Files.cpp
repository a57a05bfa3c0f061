#include "common/Files.h"

#include "common/Handles.h"
#include "common/LateBound.h"
#include "common/Text.h"

#include <vector>

namespace {

std::wstring WithTrailingDelimiter(std::wstring path) {
    if (path.empty() || path.back() != L'\\')
        path += L'\\';
    return path;
}

// The text in a zero-filled buffer, up to its first NUL.
std::wstring UpToNul(const wchar_t* buffer) { return std::wstring(buffer); }

} // namespace

std::wstring GetSystemDir() {
    wchar_t buffer[MAX_PATH + 1] = {};
    ::GetSystemDirectoryW(buffer, MAX_PATH);
    return WithTrailingDelimiter(UpToNul(buffer));
}

std::wstring GetTempDir() {
    wchar_t buffer[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH, buffer);
    return WithTrailingDelimiter(UpToNul(buffer));
}

std::wstring GetSpecialFolderPath(int csidl) {
    UniqueItemList items;
    if (!late::SHGetSpecialFolderLocation || !late::SHGetPathFromIDListW ||
        FAILED(late::SHGetSpecialFolderLocation(nullptr, csidl, items.Receive())) || !items)
        return {};
    wchar_t buffer[MAX_PATH + 1] = {};
    if (!late::SHGetPathFromIDListW(items.Get(), buffer))
        return {};
    std::wstring path = UpToNul(buffer);
    return Trim(path).empty() ? path : WithTrailingDelimiter(path);
}

std::wstring GetProgramPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n < buffer.size())
            return std::wstring(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring GetProgramFolder() {
    const std::wstring path = GetProgramPath();
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

int64_t GetFileSizeByName(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    UniqueFind find(::FindFirstFileW(path.c_str(), &data));
    if (!find)
        return -1;
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) + data.nFileSizeLow;
}

bool FileExists(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    // A link: look at what it points to.
    UniqueKernelHandle target(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    return target && ::GetFileInformationByHandle(target.Get(), &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring DesktopPictureFile() {
    wchar_t named[MAX_PATH * 2] = L"";
    if (::SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH * 2, named, 0) && named[0] && FileExists(named))
        return named;
    // Windows 7 keeps it as a JPEG; later ones as they got it, without an extension.
    const std::wstring appData = GetSpecialFolderPath(CSIDL_APPDATA);
    if (appData.empty())
        return L"";
    for (const wchar_t* copy : {L"TranscodedWallpaper", L"TranscodedWallpaper.jpg"})
        if (FileExists(appData + L"Microsoft\\Windows\\Themes\\" + copy))
            return appData + L"Microsoft\\Windows\\Themes\\" + copy;
    return L"";
}

bool DirectoryExists(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}
