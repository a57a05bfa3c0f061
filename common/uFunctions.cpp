/*
 * Wraps Windows calls for folders, files, versions and text so that callers get plain strings,
 * numbers and booleans instead of handles and error codes. Failure comes back as a value: an empty
 * string, -1, false, or a single space for a version. The folder routines share one helper that
 * ends a path with a backslash, which lets DesktopPictureFile append a relative path directly.
 * That routine also leans on GetSpecialFolderPath returning empty on failure and on FileExists to
 * choose among its candidates.
 */
#include "common/uFunctions.h"

#include "common/DesktopShell.h"
#include "common/Handles.h"
#include "common/LateBound.h"

#include <cstdio>
#include <vector>

namespace {

// Adds a backslash only where none is present, so "C:\" stays as it is. An empty path becomes "\",
// so a caller for whom empty means failure has to test before calling.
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
    // The late-bound pointers can be null and are tested before any call. The order matters:
    // Receive() has to be filled before items is tested.
    if (!late::SHGetSpecialFolderLocation || !late::SHGetPathFromIDListW ||
        FAILED(late::SHGetSpecialFolderLocation(nullptr, csidl, items.Receive())) || !items)
        return {};
    wchar_t buffer[MAX_PATH + 1] = {};
    if (!late::SHGetPathFromIDListW(items.Get(), buffer))
        return {};
    std::wstring path = UpToNul(buffer);
    // A blank path goes back without a backslash; otherwise a caller testing for empty would take
    // "\" for a folder.
    return Trim(path).empty() ? path : WithTrailingDelimiter(path);
}

std::wstring GetProgramPath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // A full buffer means the path was cut off, so the size doubles, 260 to 520 and on, until
        // the result is shorter than the buffer. A failed call gives 0 and ends the loop with an
        // empty string.
        if (n < buffer.size())
            return std::wstring(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring GetProgramFolder() {
    const std::wstring path = GetProgramPath();
    // Keeps the last backslash: "C:\A\b.exe" gives "C:\A\". With no backslash, npos + 1 wraps to 0
    // and the result is empty.
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

int64_t GetFileSizeByName(const std::wstring& path) {
    WIN32_FIND_DATAW data;
    // Reads the size from the directory entry, so the file itself need not be opened.
    UniqueFind find(::FindFirstFileW(path.c_str(), &data));
    if (!find)
        return -1;
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    return (static_cast<int64_t>(data.nFileSizeHigh) << 32) + data.nFileSizeLow;
}

std::wstring GetFileVersionStr(const std::wstring& path) {
    if (!late::GetFileVersionInfoSizeW || !late::GetFileVersionInfoW || !late::VerQueryValueW)
        return L" ";
    DWORD ignored = 0;
    const DWORD size = late::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return L" ";
    // info will point into this block, so the block has to live until the numbers have been
    // formatted.
    UniqueHeapBlock block(::HeapAlloc(::GetProcessHeap(), 0, size));
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    if (!block || !late::GetFileVersionInfoW(path.c_str(), 0, size, block.Get()) ||
        !late::VerQueryValueW(block.Get(), L"\\", reinterpret_cast<void**>(&info), &infoSize) || !info)
        return L" ";
    wchar_t text[64];
    // Each DWORD packs two 16-bit parts: 0x00060001 prints as "6.1". Four parts of at most five
    // digits, three dots and the NUL need 24 characters.
    std::swprintf(text, 64, L"%d.%d.%d.%d", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                  HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
    return text;
}

bool FileExists(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    // For a link these attributes describe the link itself, so only an ordinary entry can be
    // answered from them.
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    // A link: look at what it points to.
    UniqueKernelHandle target(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // The target was opened with access 0, enough to query its attributes, and with backup
    // semantics, without which a folder could not be opened. A link to a folder thus gets here and
    // is turned down by its attributes; a dangling link has no handle.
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
    // Judges the entry's own attributes and, unlike FileExists, does not follow a link to its
    // target.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ShellOpen(const std::wstring& address) {
    // Never from this process: its rights would pass to the browser.
    return OpenAsDesktopUser(address);
}

std::wstring Join(const std::vector<std::wstring>& texts, const std::wstring& separator) {
    std::wstring joined;
    for (const std::wstring& text : texts)
        joined += (joined.empty() ? L"" : separator) + text;
    return joined;
}

std::wstring Trim(const std::wstring& text) {
    const auto blank = [](wchar_t c) { return c <= L' '; };
    // last is one past the end. In an all-blank text first runs up to last, the second loop does
    // not start, and the result is empty.
    size_t first = 0, last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::wstring ReplaceAllIgnoringCase(const std::wstring& text, const std::wstring& from, const std::wstring& to) {
    // An empty pattern would match everywhere without advancing i, and the loop would not end.
    if (from.empty())
        return text;
    const int n = static_cast<int>(from.size());
    std::wstring result;
    size_t i = 0;
    while (i < text.size()) {
        // The length test comes first, so the comparison cannot read past the end of the text.
        if (text.size() - i >= from.size() &&
            ::CompareStringOrdinal(text.c_str() + i, n, from.c_str(), n, TRUE) == CSTR_EQUAL) {
            result += to;
            // Skips the matched text and does not look at the replacement again: replacing "aa" by
            // "a" in "aAa" gives "aa".
            i += from.size();
        } else {
            result += text[i++];
        }
    }
    return result;
}

std::wstring AnsiToWide(std::string_view text) {
    // Without a NUL, find returns npos and the whole view is kept. The view need not be
    // NUL-terminated, as its length is passed on explicitly.
    text = text.substr(0, text.find('\0'));
    if (text.empty())
        return {};
    // The first call only measures; the length excludes a NUL because none was passed in. Empty
    // text has returned already, since the API rejects a length of 0.
    const int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(n, L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}
