/*
 * Builds the paths the logon screen reads and keeps a registry record of the shape pictures the
 * program wrote there. The folder functions build on LogonSystemDir, so the choice between the
 * plain and the redirected path is made in one place. The record maps a name to a size in bytes:
 * WrittenPictures loads it, RecordWrittenPictures replaces it through the caller's journal, and
 * IsWrittenPicture matches a file against it.
 */
#include "background/LogonLocations.h"

#include "common/Files.h"
#include "common/Registry.h"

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
    // A Windows folder that is a drive's root already ends in a backslash, while "C:\Windows" does
    // not.
    if (dir.empty() || dir.back() != L'\\')
        dir += L'\\';
    return dir + L"Sysnative\\";
}

std::wstring LogonBackgroundsFolder() { return LogonSystemDir() + L"oobe\\info\\backgrounds\\"; }

std::wstring LogonBackgroundFile() { return LogonBackgroundsFolder() + L"backgroundDefault.jpg"; }

std::wstring AsTheUserKnowsIt(const std::wstring& path) {
    const std::wstring logon = LogonSystemDir();
    // rfind from position 0 tests for a prefix; a path outside that folder comes back unchanged.
    return path.rfind(logon, 0) == 0 ? GetSystemDir() + path.substr(logon.size()) : path;
}

std::wstring SetAsideFolder() { return LogonBackgroundsFolder() + SetAsideFolderName + L"\\"; }

WrittenPictureList WrittenPictures() {
    WrittenPictureList written;
    RegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, WrittenPicturesKey, KEY_READ) != ERROR_SUCCESS)
        return written;
    for (const auto& [name, bytes] : key.QwordValues())
        written[name] = static_cast<int64_t>(bytes);
    return written;
}

bool RecordWrittenPictures(Journal& journal, const WrittenPictureList& pictures) {
    const RegistryPath record{HKEY_LOCAL_MACHINE, WrittenPicturesKey};
    RegistryKey key;
    std::vector<std::pair<std::wstring, uint64_t>> before;
    if (key.Open(HKEY_LOCAL_MACHINE, WrittenPicturesKey, KEY_READ) == ERROR_SUCCESS)
        before = key.QwordValues();
    if (!pictures.empty() && journal.CreateKey(record) != ERROR_SUCCESS)
        return false;
    // Old names go before new ones are set: registry names ignore letter case but the map does
    // not, so deleting afterwards could remove a value just written in another case.
    for (const auto& [name, bytes] : before)
        if (pictures.count(name) == 0 && journal.DeleteValue(record, name) != ERROR_SUCCESS)
            return false;
    for (const auto& [name, bytes] : pictures)
        if (journal.SetQword(record, name, static_cast<uint64_t>(bytes)) != ERROR_SUCCESS)
            return false;
    return !pictures.empty() || journal.DeleteEmptyKey(record) == ERROR_SUCCESS;
}

bool ForgetWrittenPictures() {
    const LSTATUS cleared = RegistryKey::Delete(HKEY_LOCAL_MACHINE, WrittenPicturesKey);
    return cleared == ERROR_SUCCESS || cleared == ERROR_FILE_NOT_FOUND;
}

bool IsWrittenPicture(const WrittenPictureList& written, const std::wstring& name, int64_t bytes) {
    // Scans the list instead of looking the name up, because the map's keys are case-sensitive and
    // file names are not.
    for (const auto& [recorded, size] : written)
        if (size == bytes && ::CompareStringOrdinal(recorded.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL)
            return true;
    return false;
}
