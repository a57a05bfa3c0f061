#include "common/FileSwap.h"

#include <windows.h>

// Puts new files in place of old ones and removes others, all or none. Each new file is first copied
// beside its target, and each old one moved aside there, so that until the last step any failure can
// put every old file back. A read-only file is an administrator's, and a folder in a file's place is no
// file to replace: either stays, and nothing changes.
bool PutInPlace(const std::vector<std::pair<std::wstring, std::wstring>>& sourcesAndTargets,
                const std::vector<std::wstring>& removed, const std::wstring& runName) {
    const std::wstring staged = L"." + runName + L".new", aside = L"." + runName + L".old";
    std::vector<std::wstring> copied, movedAside, placed;
    const auto undo = [&] {
        for (const std::wstring& target : placed)
            ::DeleteFileW(target.c_str());
        for (const std::wstring& target : movedAside)
            ::MoveFileExW((target + aside).c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
        for (const std::wstring& target : copied)
            ::DeleteFileW((target + staged).c_str());
        return false;
    };
    for (const auto& [source, target] : sourcesAndTargets) {
        if (!::CopyFileW(source.c_str(), (target + staged).c_str(), FALSE))
            return undo();
        copied.push_back(target);
    }
    std::vector<std::wstring> old = removed;
    for (const auto& pair : sourcesAndTargets)
        old.push_back(pair.second);
    for (const std::wstring& target : old) {
        const DWORD attributes = ::GetFileAttributesW(target.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            continue;
        if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY) ||
            !::MoveFileExW(target.c_str(), (target + aside).c_str(), MOVEFILE_WRITE_THROUGH))
            return undo();
        movedAside.push_back(target);
    }
    for (const std::wstring& target : copied) {
        if (!::MoveFileExW((target + staged).c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
            return undo();
        placed.push_back(target);
    }
    for (const std::wstring& target : movedAside)
        ::DeleteFileW((target + aside).c_str());
    return true;
}
