#include "common/RunFolder.h"

#include "common/Handles.h"
#include "common/Language.h"
#include "common/OwnFolders.h"
#include "resources/Texts.h"

#include <windows.h>
#include <ntsecapi.h>

#include <cwchar>
#include <iterator>

namespace {

constexpr wchar_t kPrefix[] = L"Run.";

// Run folders of processes that have ended; only ours, in the working folder, which nobody else can
// write: a folder named as a run's elsewhere is never touched.
void RemoveLeftBehind(const std::wstring& work) {
    WIN32_FIND_DATAW data;
    UniqueFind find(::FindFirstFileW((work + kPrefix + L"*").c_str(), &data));
    for (bool more = static_cast<bool>(find); more; more = ::FindNextFileW(find.Get(), &data)) {
        const DWORD process = std::wcstoul(data.cFileName + std::size(kPrefix) - 1, nullptr, 10);
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || process == 0)
            continue;
        const UniqueKernelHandle running(::OpenProcess(SYNCHRONIZE, FALSE, process));
        if (!running && ::GetLastError() == ERROR_INVALID_PARAMETER) // no such process
            RemoveOwnFolderTree(work + data.cFileName);
    }
}

} // namespace

std::wstring RunName() {
    ULONG random[4] = {};
    ::RtlGenRandom(random, sizeof(random));
    wchar_t text[40];
    std::swprintf(text, std::size(text), L"%08lx%08lx%08lx%08lx", random[0], random[1], random[2], random[3]);
    return std::to_wstring(::GetCurrentProcessId()) + L"." + text;
}

RunFolder::RunFolder(const std::wstring& runName) {
    const std::wstring work = MakeWorkFolder(fault_);
    if (work.empty())
        return;
    RemoveLeftBehind(work);
    // Made new, with the working folder's rules; one of that name already there is an error, never used.
    const std::wstring path = work + kPrefix + runName + L"\\";
    if (!::CreateDirectoryW(path.c_str(), nullptr)) {
        fault_ = Text(IDS_COMMON_FOLDER_NOT_CREATED, {path});
        return;
    }
    path_ = path;
}

RunFolder::~RunFolder() {
    if (!path_.empty())
        RemoveOwnFolderTree(path_);
}
