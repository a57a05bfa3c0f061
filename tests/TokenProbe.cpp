// Test helper, copied as library\convert.exe: prints what its token allows, a line each: whether it is
// a member of the Administrators group, its integrity level (a RID: 0x1000 low, 0x2000 medium, 0x3000
// high) and the privileges it holds, by name.
#include <windows.h>

#include <cstdio>
#include <vector>

namespace {

std::vector<BYTE> Information(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
    DWORD size = 0;
    ::GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<BYTE> data(size);
    if (size == 0 || !::GetTokenInformation(token, kind, data.data(), size, &size))
        data.clear();
    return data;
}

} // namespace

int wmain() {
    HANDLE token = nullptr;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token);
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(administrators);
    BOOL member = TRUE;
    if (!::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size) ||
        !::CheckTokenMembership(nullptr, administrators, &member))
        std::printf("administrators: unknown\n");
    else
        std::printf("administrators: %s\n", member ? "member" : "not a member");
    const std::vector<BYTE> label = Information(token, TokenIntegrityLevel);
    if (label.empty()) {
        std::printf("integrity: unknown\n");
    } else {
        PSID sid = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(label.data())->Label.Sid;
        std::printf("integrity: 0x%lx\n", *::GetSidSubAuthority(sid, *::GetSidSubAuthorityCount(sid) - 1u));
    }
    const std::vector<BYTE> privileges = Information(token, TokenPrivileges);
    std::printf("privileges:");
    if (!privileges.empty()) {
        const auto* list = reinterpret_cast<const TOKEN_PRIVILEGES*>(privileges.data());
        for (DWORD i = 0; i < list->PrivilegeCount; ++i) {
            wchar_t name[128];
            DWORD length = 128;
            LUID luid = list->Privileges[i].Luid;
            if (::LookupPrivilegeNameW(nullptr, &luid, name, &length))
                std::printf(" %ls", name);
        }
    }
    std::printf("\n");
    ::CloseHandle(token);
    return 0;
}
