// Changes to the registry and to files made all or nothing: each change is recorded as it is made, and
// unless the journal is committed they are all taken back, last first, when it ends.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A registry key: its root, its path from the root, and the view the system reads it in (0 for the
// process's own, KEY_WOW64_64KEY or KEY_WOW64_32KEY).
struct RegistryPath {
    HKEY root;
    std::wstring path;
    REGSAM view = 0;
};

class Journal {
public:
    Journal() = default;
    // Takes back every change since the last Commit.
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Makes the key and any missing parents; each one made goes again, when nothing is left in it.
    LSTATUS CreateKey(const RegistryPath& key);
    // Removes the key when it holds no value and no subkey, and comes back empty; a key that holds
    // something, or is not there, stays as it is (ERROR_SUCCESS).
    LSTATUS DeleteEmptyKey(const RegistryPath& key);
    // Each value's type and data, or that it was not there, are recorded before it changes. The key must
    // be there.
    LSTATUS SetDword(const RegistryPath& key, const std::wstring& name, DWORD value);
    LSTATUS SetQword(const RegistryPath& key, const std::wstring& name, uint64_t value);
    LSTATUS SetString(const RegistryPath& key, const std::wstring& name, const std::wstring& value);
    // ERROR_SUCCESS when there is no such value.
    LSTATUS DeleteValue(const RegistryPath& key, const std::wstring& name);

    // A copy of the file, where no file is yet: taken back by deleting it.
    bool CopyNew(const std::wstring& source, const std::wstring& target);
    // Moves a file to where no file is: taken back by moving it back.
    bool Move(const std::wstring& from, const std::wstring& to);
    // A file to delete once the changes are kept: one moved aside, say.
    void DeleteWhenCommitted(const std::wstring& path);

    // Keeps every change so far, and deletes what was to go with them.
    void Commit();

private:
    LSTATUS Change(const RegistryPath& key, const std::wstring& name, bool set, DWORD type,
                   const std::vector<BYTE>& data);

    std::vector<std::function<void()>> undo_;
    std::vector<std::wstring> deleteWhenCommitted_;
};
