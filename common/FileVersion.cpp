#include "common/FileVersion.h"

#include "common/Handles.h"
#include "common/LateBound.h"

#include <cstdio>

std::optional<FileVersion> ReadFileVersion(const std::wstring& path) {
    if (!late::GetFileVersionInfoSizeW || !late::GetFileVersionInfoW || !late::VerQueryValueW)
        return std::nullopt;
    DWORD ignored = 0;
    const DWORD size = late::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0)
        return std::nullopt;
    UniqueHeapBlock block(::HeapAlloc(::GetProcessHeap(), 0, size));
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    if (!block || !late::GetFileVersionInfoW(path.c_str(), 0, size, block.Get()) ||
        !late::VerQueryValueW(block.Get(), L"\\", reinterpret_cast<void**>(&info), &infoSize) || !info)
        return std::nullopt;
    return FileVersion{{HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS), HIWORD(info->dwFileVersionLS),
                        LOWORD(info->dwFileVersionLS)}};
}

std::wstring FileVersion::Text() const {
    wchar_t text[64];
    std::swprintf(text, 64, L"%u.%u.%u.%u", unsigned{parts[0]}, unsigned{parts[1]}, unsigned{parts[2]},
                  unsigned{parts[3]});
    return text;
}

std::wstring GetFileVersionStr(const std::wstring& path) {
    const std::optional<FileVersion> version = ReadFileVersion(path);
    return version ? version->Text() : L" ";
}
