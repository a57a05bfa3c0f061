// The registry, through one small wrapper. Every call says how it went with the Win32 status; a few
// routines make the user's sentence of a status, for the steps that tell it. A value of another type
// than asked is an error and leaves the output untouched. Each call names its view (0 for the process's
// own, KEY_WOW64_64KEY or KEY_WOW64_32KEY); reads open with KEY_READ. Nothing here raises.
#pragma once

#include "common/Handles.h"
#include "common/UserMessage.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The maker's key and the program's under HKEY_LOCAL_MACHINE, in the process's own view, where the
// program keeps its settings and records. One literal, so that the keys below it are named from it.
#define BRISVANE_PRODUCT_KEY L"Software\\Quillmoth\\Brisvane"
inline constexpr wchar_t MakerKey[] = L"Software\\Quillmoth";
inline constexpr wchar_t ProductKey[] = BRISVANE_PRODUCT_KEY;

// One open key, closed with the object. Key paths may start with one "\"; they are always taken from
// the root.
class RegistryKey {
public:
    LSTATUS Open(HKEY root, const std::wstring& path, REGSAM access);
    // Opens the key, creating it and missing parents.
    LSTATUS Create(HKEY root, const std::wstring& path, REGSAM access);
    static LSTATUS Delete(HKEY root, const std::wstring& path, REGSAM view = 0);

    bool HasValue(const std::wstring& name) const;
    // Neither values nor subkeys.
    bool Empty() const;
    // A REG_DWORD. ERROR_MORE_DATA when the data is longer than 4 bytes, ERROR_UNSUPPORTED_TYPE when the
    // value is of another type.
    LSTATUS QueryDword(const std::wstring& name, DWORD& value) const;
    LSTATUS SetDword(const std::wstring& name, DWORD value) const;
    LSTATUS SetQword(const std::wstring& name, uint64_t value) const;
    // A REG_SZ or REG_EXPAND_SZ, as stored (nothing expanded). ERROR_UNSUPPORTED_TYPE for another type.
    LSTATUS QueryString(const std::wstring& name, std::wstring& value) const;
    // A REG_SZ, or of the type given (REG_EXPAND_SZ for text that its reader expands).
    LSTATUS SetString(const std::wstring& name, const std::wstring& value, DWORD type = REG_SZ) const;
    // A REG_MULTI_SZ, one text a line. ERROR_UNSUPPORTED_TYPE for another type.
    LSTATUS QueryStrings(const std::wstring& name, std::vector<std::wstring>& values) const;
    LSTATUS SetStrings(const std::wstring& name, const std::vector<std::wstring>& values) const;
    // ERROR_FILE_NOT_FOUND when there is no such value.
    LSTATUS DeleteValue(const std::wstring& name) const;
    // A value of any type, its data as stored.
    LSTATUS QueryValue(const std::wstring& name, DWORD& type, std::vector<BYTE>& data) const;
    LSTATUS SetValue(const std::wstring& name, DWORD type, const std::vector<BYTE>& data) const;
    // Every REG_QWORD value of the key, by name.
    std::vector<std::pair<std::wstring, uint64_t>> QwordValues() const;

private:
    UniqueKey key_;
};

// What the user is told of a value the registry would not take: "Failed to set data for 'name'".
UserMessage RefusedWrite(const std::wstring& valueName);
// Of a value it would not remove: "Failed to delete 'name'".
UserMessage RefusedDelete(const std::wstring& valueName);
// Of a value that could not be read as asked, by the status of the read: "Invalid data type for 'name'"
// for another type, "Failed to get data for 'name'" otherwise (its data does not fit, say).
UserMessage UnreadValue(LSTATUS status, const std::wstring& valueName);

// The line that says a key of HKEY_LOCAL_MACHINE stayed: "The registry key HKEY_LOCAL_MACHINE\path could not
// be removed."
std::wstring KeyNotRemovedLine(const std::wstring& path);

// A number written to an open key, as a step tells it: nothing to say, or RefusedWrite's text.
UserMessage WriteDword(const RegistryKey& key, const std::wstring& name, DWORD value);
// A number written to its key, made when missing, as a step tells it: nothing to say; `noKey` when the key
// can be neither opened nor created; or RefusedWrite's text.
UserMessage StoreDword(HKEY root, const std::wstring& key, const std::wstring& name, DWORD value, REGSAM view,
                       const UserMessage& noKey);

bool RegValueExists(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view = 0);
// A REG_DWORD value; nothing when the key or the value is missing or of another type.
std::optional<DWORD> RegReadDword(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view = 0);
// A REG_SZ or REG_EXPAND_SZ value as stored; nothing when the key or the value is missing or of another type.
std::optional<std::wstring> RegReadString(HKEY root, const std::wstring& key, const std::wstring& name,
                                          REGSAM view = 0);
// A number read as a flag (any number but 0 is true). The status of opening the key, else of the read, as
// QueryDword gives it; `value` is set only on ERROR_SUCCESS.
LSTATUS RegReadBool(HKEY root, const std::wstring& key, const std::wstring& name, bool& value, REGSAM view = 0);
// The writes create the key when it is missing: the status of making the key when that fails, else of
// the write.
LSTATUS RegWriteBool(HKEY root, const std::wstring& key, const std::wstring& name, bool value, REGSAM view = 0);
LSTATUS RegWriteInteger(HKEY root, const std::wstring& key, const std::wstring& name, int value, REGSAM view = 0);
