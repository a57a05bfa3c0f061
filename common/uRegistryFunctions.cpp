/*
 * Reads or writes a single registry value through a TRegistry made for that call, with the view
 * flag added to its access rights. Reads open the key read-only and do not create it.
 */
#include "common/uRegistryFunctions.h"

#include "common/Registry.h"

bool RegValueExists(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view) {
    TRegistry reg(root, KEY_READ | view);
    return reg.OpenKeyReadOnly(key) && reg.ValueExists(name);
}

bool RegReadBool(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view) {
    TRegistry reg(root, KEY_READ | view);
    // A missing key or value reads as false, just like a stored 0; RegValueExists tells them
    // apart.
    return reg.OpenKeyReadOnly(key) && reg.ValueExists(name) && reg.ReadInteger(name) != 0;
}

std::optional<DWORD> RegReadDword(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view) {
    TRegistry reg(root, KEY_READ | view);
    return reg.OpenKeyReadOnly(key) ? reg.ReadDword(name) : std::nullopt;
}

bool RegWriteBool(HKEY root, const std::wstring& key, const std::wstring& name, bool value, REGSAM view) {
    return RegWriteInteger(root, key, name, value ? 1 : 0, view);
}

bool RegWriteInteger(HKEY root, const std::wstring& key, const std::wstring& name, int value, REGSAM view) {
    TRegistry reg(root, KEY_ALL_ACCESS | view);
    // The true asks for a missing key to be created; RegWriteBool comes through here too, storing
    // 1 or 0.
    if (!reg.OpenKey(key, true))
        return false;
    reg.WriteInteger(name, value);
    return true;
}
