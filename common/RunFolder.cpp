#include "common/RunFolder.h"

#include "common/Handles.h"
#include "common/uFunctions.h"

#include <windows.h>

#include <cwchar>
#include <iterator>

namespace {

constexpr wchar_t kPrefix[] = L"Brisvane.";

void RemoveLeftBehind() {
    WIN32_FIND_DATAW data;
    UniqueFind find(::FindFirstFileW((GetTempDir() + kPrefix + L"*").c_str(), &data));
    for (bool more = static_cast<bool>(find); more; more = ::FindNextFileW(find.Get(), &data)) {
        const DWORD process = wcstoul(data.cFileName + std::size(kPrefix) - 1, nullptr, 10);
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || process == 0)
            continue;
        const UniqueKernelHandle running(::OpenProcess(SYNCHRONIZE, FALSE, process));
        if (!running && ::GetLastError() == ERROR_INVALID_PARAMETER) // no such process
            RemoveFolderTree(GetTempDir() + data.cFileName);
    }
}

} // namespace

std::wstring RunName() {
    static LONG serial = 0;
    return std::to_wstring(::GetCurrentProcessId()) + L"." + std::to_wstring(::InterlockedIncrement(&serial));
}

RunFolder::RunFolder(const std::wstring& runName) : path_(GetTempDir() + kPrefix + runName + L"\\") {
    RemoveLeftBehind();
    RemoveFolderTree(path_);
    ::CreateDirectoryW(path_.c_str(), nullptr);
}

RunFolder::~RunFolder() { RemoveFolderTree(path_); }
