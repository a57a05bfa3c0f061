#include "common/LowRights.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

namespace {

std::vector<BYTE> TokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
    DWORD size = 0;
    ::GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<BYTE> data(size);
    if (size == 0 || !::GetTokenInformation(token, kind, data.data(), size, &size))
        data.clear();
    return data;
}

// What the program makes (its process, threads, pipes) is the user's: owned by the user, whom the default
// access rules give full access with the system and the administrators; otherwise it would be owned by the
// Administrators group, which its token may only be denied by. Wine keeps no owner of its own for a token:
// there the token's rights do not depend on it.
void MakeObjectsTheUsers(HANDLE token) {
    const std::vector<BYTE> user = TokenInformation(token, TokenUser);
    if (user.empty())
        return;
    PSID sid = reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid;
    TOKEN_OWNER owner = {sid};
    ::SetTokenInformation(token, TokenOwner, &owner, sizeof(owner));
    LPWSTR sidText = nullptr;
    if (!::ConvertSidToStringSidW(sid, &sidText))
        return;
    const UniqueLocalMemory sidTextMemory(sidText);
    const std::wstring rules = L"D:(A;;GA;;;" + std::wstring(sidText) + L")(A;;GA;;;SY)(A;;GA;;;BA)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(rules.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return;
    const UniqueLocalMemory descriptorMemory(descriptor);
    BOOL present = FALSE, defaulted = FALSE;
    TOKEN_DEFAULT_DACL dacl = {};
    if (::GetSecurityDescriptorDacl(descriptor, &present, &dacl.DefaultDacl, &defaulted))
        ::SetTokenInformation(token, TokenDefaultDacl, &dacl, sizeof(dacl));
}

bool SetIntegrity(HANDLE token, bool low) {
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(sid);
    if (!::CreateWellKnownSid(low ? WinLowLabelSid : WinMediumLabelSid, nullptr, sid, &size))
        return false;
    TOKEN_MANDATORY_LABEL label = {{sid, SE_GROUP_INTEGRITY}};
    return ::SetTokenInformation(token, TokenIntegrityLevel, &label, sizeof(label) + ::GetLengthSid(sid));
}

} // namespace

UniqueKernelHandle RestrictedToken(bool lowIntegrity) {
    UniqueKernelHandle own;
    if (!::OpenProcessToken(::GetCurrentProcess(),
                            TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY | TOKEN_ADJUST_DEFAULT, own.Receive()))
        return {};
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(administrators);
    if (!::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size))
        return {};
    SID_AND_ATTRIBUTES denyOnly = {administrators, 0};
    // Every privilege but change-notify, named one by one: Wine takes no DISABLE_MAX_PRIVILEGE.
    std::vector<BYTE> held = TokenInformation(own.Get(), TokenPrivileges);
    std::vector<LUID_AND_ATTRIBUTES> removed;
    LUID changeNotify = {};
    ::LookupPrivilegeValueW(nullptr, SE_CHANGE_NOTIFY_NAME, &changeNotify);
    if (!held.empty()) {
        const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(held.data());
        for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
            const LUID luid = privileges->Privileges[i].Luid;
            if (luid.LowPart != changeNotify.LowPart || luid.HighPart != changeNotify.HighPart)
                removed.push_back({luid, 0});
        }
    }
    UniqueKernelHandle token;
    if (held.empty() ||
        !::CreateRestrictedToken(own.Get(), 0, 1, &denyOnly, static_cast<DWORD>(removed.size()), removed.data(), 0,
                                 nullptr, token.Receive()) ||
        !SetIntegrity(token.Get(), lowIntegrity))
        return {};
    MakeObjectsTheUsers(token.Get());
    return token;
}

bool CanRead(HANDLE token, const std::wstring& path) {
    UniqueKernelHandle impersonation;
    if (!::DuplicateTokenEx(token, TOKEN_IMPERSONATE | TOKEN_QUERY, nullptr, SecurityImpersonation, TokenImpersonation,
                            impersonation.Receive()) ||
        !::SetThreadToken(nullptr, impersonation.Get()))
        return false;
    const UniqueKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, 0, nullptr));
    ::RevertToSelf();
    return static_cast<bool>(file);
}

bool LetLowIntegrityWrite(const std::wstring& folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"S:(ML;OICI;NW;;;LW)", SDDL_REVISION_1, &descriptor,
                                                                nullptr))
        return false;
    const UniqueLocalMemory descriptorMemory(descriptor);
    BOOL present = FALSE, defaulted = FALSE;
    PACL sacl = nullptr;
    std::wstring path = folder;
    return ::GetSecurityDescriptorSacl(descriptor, &present, &sacl, &defaulted) &&
           ::SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, LABEL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                                   sacl) == ERROR_SUCCESS;
}
