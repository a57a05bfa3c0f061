// Test helper, copied as library\convert.exe: prints what its token allows, a line each: whether it is
// a member of the Administrators group, its integrity level (a RID: 0x1000 low, 0x2000 medium, 0x3000
// high) and the privileges it holds, by name; whether its user only denies and its token is restricted;
// its job's limits; whether it may start a program; and the names of its environment's variables.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Asks twice: the first call, without a buffer, only fills in the size needed, and the second gets
// the data. An empty vector means that either step failed, so callers test for it before casting.
// The SIDs these structures point to lie in the same buffer, so the vector must outlive their use.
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
    // The null token below stands for the caller's own. Only an enabled group counts: an
    // Administrators SID marked deny-only prints "not a member".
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
        // The RID is the last sub-authority: for S-1-16-8192 the count is 1, so index 0 is read
        // and 0x2000 printed.
        std::printf("integrity: 0x%lx\n", *::GetSidSubAuthority(sid, *::GetSidSubAuthorityCount(sid) - 1u));
    }
    const std::vector<BYTE> privileges = Information(token, TokenPrivileges);
    std::printf("privileges:");
    if (!privileges.empty()) {
        const auto* list = reinterpret_cast<const TOKEN_PRIVILEGES*>(privileges.data());
        // Attributes are not looked at, so privileges that are held but disabled are printed too.
        for (DWORD i = 0; i < list->PrivilegeCount; ++i) {
            wchar_t name[128];
            DWORD length = 128;
            // A copy, because the list is const and the lookup takes a pointer to a non-const
            // LUID.
            LUID luid = list->Privileges[i].Luid;
            if (::LookupPrivilegeNameW(nullptr, &luid, name, &length))
                std::printf(" %ls", name);
        }
    }
    std::printf("\n");
    const std::vector<BYTE> user = Information(token, TokenUser);
    std::printf("user: %s\n", user.empty()                                                            ? "unknown"
                              : reinterpret_cast<const TOKEN_USER*>(user.data())->User.Attributes & SE_GROUP_USE_FOR_DENY_ONLY
                                  ? "deny-only"
                                  : "enabled");
    // Yes only for a token with restricting SIDs; dropped privileges or deny-only groups alone
    // leave it at no.
    std::printf("restricted: %s\n", ::IsTokenRestricted(token) ? "yes" : "no");
    ::CloseHandle(token);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    JOBOBJECT_BASIC_UI_RESTRICTIONS ui = {};
    // A null job handle means the job this process runs in; outside a job the query fails and
    // "none" is printed.
    if (::QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &limits, sizeof(limits), nullptr) &&
        ::QueryInformationJobObject(nullptr, JobObjectBasicUIRestrictions, &ui, sizeof(ui), nullptr))
        std::printf("job: processes %lu, memory %s, ui 0x%lx\n", limits.BasicLimitInformation.ActiveProcessLimit,
                    limits.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_JOB_MEMORY ? "limited" : "unlimited",
                    ui.UIRestrictionsClass);
    else
        std::printf("job: none\n");
    // A program of its own: the job allows no second process.
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self) + L"\" --child";
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION child = {};
    // Started suspended, so a child that is allowed runs none of its code: it prints nothing into
    // this output and starts no child in turn before it is ended.
    if (::CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &startup, &child)) {
        std::printf("child: started\n");
        ::TerminateProcess(child.hProcess, 0);
        ::CloseHandle(child.hThread);
        ::CloseHandle(child.hProcess);
    } else {
        std::printf("child: refused\n");
    }
    std::printf("environment:");
    if (wchar_t* block = ::GetEnvironmentStringsW()) {
        for (const wchar_t* entry = block; *entry; entry += ::lstrlenW(entry) + 1) {
            const std::wstring text = entry;
            // The search starts at 1 because Windows keeps a drive's current folder under a name
            // that begins with "=": "=C:=C:\dir" prints "=C:", where a search from 0 would print
            // an empty name.
            std::printf(" %ls", text.substr(0, text.find(L'=', 1)).c_str());
        }
        ::FreeEnvironmentStringsW(block);
    }
    std::printf("\n");
    return 0;
}
