// Group Policy's values for Brisvane as the tests set them, where Group Policy writes them (the 64-bit
// view), and the machine brought back to no policy and nothing applied for one.
#pragma once

#include "background/Policy.h"
#include "background/PolicyRun.h"
#include "background/RotationTask.h"
#include "tests/TestSupport.h"

#include <string>

// The values while the object lives; they go with it, however the test ends, so that the lane's later
// tests find none.
class GroupPolicies {
public:
    GroupPolicies() = default;
    ~GroupPolicies() { Remove(); }
    GroupPolicies(const GroupPolicies&) = delete;
    GroupPolicies& operator=(const GroupPolicies&) = delete;

    static void Set(const wchar_t* name, DWORD type, const std::string& data) {
        SetRawValue(HKEY_LOCAL_MACHINE, policy::Key, name, type, data, KEY_WOW64_64KEY);
    }
    static void SetNumber(const wchar_t* name, DWORD value) { Set(name, REG_DWORD, Dword(value)); }
    static void SetPath(const wchar_t* name, const std::wstring& path) { Set(name, REG_SZ, TextData(path)); }
    static void Remove(const wchar_t* name) {
        UniqueKey key;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, policy::Key, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, key.Receive()) ==
            ERROR_SUCCESS)
            ::RegDeleteValueW(key.Get(), name);
    }
    // Every one, and the maker's key above them.
    static void Remove() {
        UniqueKey policies;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Policies", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                            policies.Receive()) == ERROR_SUCCESS)
            ::RegDeleteTreeW(policies.Get(), L"Quillmoth");
    }
};

// No policy, no record of one applied, and no task that applies them.
inline void ClearGroupPolicy() {
    GroupPolicies::Remove();
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, AppliedPolicyKey);
    RemoveTask(PolicyTask);
}
