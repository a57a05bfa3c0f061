// One registry value a call: each routine opens its key, does one thing and closes it again.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

// view: 0 for the process's own registry view, or KEY_WOW64_64KEY / KEY_WOW64_32KEY.
bool RegValueExists(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view = 0);
bool RegReadBool(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view = 0);
// A REG_DWORD value; nothing when the key or the value is missing or of another type. Never raises.
std::optional<DWORD> RegReadDword(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view = 0);
// The writes create the key when it is missing. False when it can be neither opened nor created, and
// nothing was written; a refused write raises the accessor's error.
bool RegWriteBool(HKEY root, const std::wstring& key, const std::wstring& name, bool value, REGSAM view = 0);
bool RegWriteInteger(HKEY root, const std::wstring& key, const std::wstring& name, int value, REGSAM view = 0);
