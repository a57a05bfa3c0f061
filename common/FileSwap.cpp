#include "common/FileSwap.h"

#include <windows.h>

// Each new file is first copied beside its target, and each old one moved aside there, so that until the
// commit every old file can be put back. A read-only file is an administrator's, and a folder in a file's
// place is no file to replace: either stays, and nothing changes.
bool SwapFiles(Journal& journal, const std::vector<std::pair<std::wstring, std::wstring>>& sourcesAndTargets,
                const std::vector<std::wstring>& removed, const std::wstring& runName) {
    const std::wstring staged = L"." + runName + L".new", aside = L"." + runName + L".old";
    for (const auto& [source, target] : sourcesAndTargets)
        if (!journal.CopyNew(source, target + staged))
            return false;
    std::vector<std::wstring> old = removed;
    for (const auto& pair : sourcesAndTargets)
        old.push_back(pair.second);
    for (const std::wstring& target : old) {
        const DWORD attributes = ::GetFileAttributesW(target.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            continue;
        if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY) || !journal.Move(target, target + aside))
            return false;
        journal.DeleteWhenCommitted(target + aside);
    }
    for (const auto& pair : sourcesAndTargets)
        if (!journal.Move(pair.second + staged, pair.second))
            return false;
    return true;
}
