#include "common/LowRights.h"

#include <aclapi.h>
#include <ntsecapi.h>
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

struct Sid {
    BYTE bytes[SECURITY_MAX_SID_SIZE] = {};
    PSID Get() { return bytes; }
};

bool WellKnown(WELL_KNOWN_SID_TYPE type, Sid& sid) {
    DWORD size = sizeof(sid.bytes);
    return ::CreateWellKnownSid(type, nullptr, sid.Get(), &size) != FALSE;
}

// A SID no account has: four random numbers under the resource manager's authority.
bool RandomSid(Sid& sid) {
    ULONG random[4];
    SID_IDENTIFIER_AUTHORITY authority = SECURITY_RESOURCE_MANAGER_AUTHORITY;
    if (!::RtlGenRandom(random, sizeof(random)) || !::InitializeSid(sid.Get(), &authority, 4))
        return false;
    for (DWORD i = 0; i < 4; ++i)
        *::GetSidSubAuthority(sid.Get(), i) = random[i];
    return true;
}

std::wstring SidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text))
        return {};
    const UniqueLocalMemory memory(text);
    return text;
}

// The descriptor that SDDL text makes, or null.
UniqueLocalMemory Descriptor(const std::wstring& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr);
    return UniqueLocalMemory(descriptor);
}

// What the run's programs make (their token, threads, events) they may read again, and only the system
// and the administrators may change. A token's first access check takes its groups, not its restricting
// SIDs, and of its groups only Everyone is sure to be there: it gets reading.
bool SetDefaultDacl(HANDLE token, const std::wstring& run) {
    const UniqueLocalMemory descriptor =
        Descriptor(L"D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;GR;;;WD)(A;;GA;;;RC)(A;;GA;;;" + run + L")");
    BOOL present = FALSE, defaulted = FALSE;
    TOKEN_DEFAULT_DACL dacl = {};
    return descriptor && ::GetSecurityDescriptorDacl(descriptor.Get(), &present, &dacl.DefaultDacl, &defaulted) &&
           ::SetTokenInformation(token, TokenDefaultDacl, &dacl, sizeof(dacl));
}

bool SetLowIntegrity(HANDLE token) {
    Sid low;
    if (!WellKnown(WinLowLabelSid, low))
        return false;
    TOKEN_MANDATORY_LABEL label = {{low.Get(), SE_GROUP_INTEGRITY}};
    return ::SetTokenInformation(token, TokenIntegrityLevel, &label, sizeof(label) + ::GetLengthSid(low.Get()));
}

// Every privilege the token holds but change-notify, named one by one: Wine takes no DISABLE_MAX_PRIVILEGE.
std::vector<LUID_AND_ATTRIBUTES> AllPrivilegesButChangeNotify(const std::vector<BYTE>& held) {
    std::vector<LUID_AND_ATTRIBUTES> removed;
    LUID changeNotify = {};
    ::LookupPrivilegeValueW(nullptr, SE_CHANGE_NOTIFY_NAME, &changeNotify);
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(held.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
        const LUID luid = privileges->Privileges[i].Luid;
        if (luid.LowPart != changeNotify.LowPart || luid.HighPart != changeNotify.HighPart)
            removed.push_back({luid, 0});
    }
    return removed;
}

UniqueKernelHandle NobodysToken(Sid& run) {
    UniqueKernelHandle own;
    if (!::OpenProcessToken(::GetCurrentProcess(),
                            TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY | TOKEN_ADJUST_DEFAULT, own.Receive()))
        return {};
    const std::vector<BYTE> user = TokenInformation(own.Get(), TokenUser);
    Sid administrators, everyone, users, restricted;
    if (user.empty() || !WellKnown(WinBuiltinAdministratorsSid, administrators) || !WellKnown(WinWorldSid, everyone) ||
        !WellKnown(WinBuiltinUsersSid, users) || !WellKnown(WinRestrictedCodeSid, restricted))
        return {};
    // Under the task the user is SYSTEM: it, too, may only deny.
    SID_AND_ATTRIBUTES denyOnly[] = {{reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid, 0},
                                     {administrators.Get(), 0}};
    std::vector<SID_AND_ATTRIBUTES> restricting = {{everyone.Get(), 0}, {users.Get(), 0}, {restricted.Get(), 0},
                                                   {run.Get(), 0}};
    // The logon session's SID, where there is one: the window station and desktop a program is started on
    // grant it, and user32, which the programs load, opens them as it starts.
    const std::vector<BYTE> groups = TokenInformation(own.Get(), TokenGroups);
    if (!groups.empty()) {
        const auto* list = reinterpret_cast<const TOKEN_GROUPS*>(groups.data());
        for (DWORD i = 0; i < list->GroupCount; ++i)
            if ((list->Groups[i].Attributes & SE_GROUP_LOGON_ID) == SE_GROUP_LOGON_ID)
                restricting.push_back({list->Groups[i].Sid, 0});
    }
    const std::vector<BYTE> held = TokenInformation(own.Get(), TokenPrivileges);
    if (held.empty())
        return {};
    std::vector<LUID_AND_ATTRIBUTES> removed = AllPrivilegesButChangeNotify(held);
    UniqueKernelHandle token;
    if (!::CreateRestrictedToken(own.Get(), 0, 2, denyOnly, static_cast<DWORD>(removed.size()), removed.data(),
                                 static_cast<DWORD>(restricting.size()), restricting.data(), token.Receive()) ||
        !SetLowIntegrity(token.Get()) || !SetDefaultDacl(token.Get(), SidText(run.Get())))
        return {};
    return token;
}

// The run's folder, which Brisvane has just made and alone holds: the run's SID may write in it, and so
// may low integrity. Everyone is named for the token's first access check, whose groups are those of this
// process; nobody else knows the folder, in a place only the system and administrators can list.
bool LetTheRunWrite(const std::wstring& folder, const std::wstring& run) {
    const UniqueLocalMemory descriptor =
        Descriptor(L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;WD)(A;OICI;0x1301bf;;;" + run +
                   L")S:(ML;OICI;NW;;;LW)");
    const UniqueKernelHandle handle(::CreateFileW(folder.c_str(), READ_CONTROL | WRITE_DAC | WRITE_OWNER,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr, sacl = nullptr;
    BY_HANDLE_FILE_INFORMATION info;
    return descriptor && handle && ::GetFileInformationByHandle(handle.Get(), &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           ::GetSecurityDescriptorDacl(descriptor.Get(), &present, &dacl, &defaulted) &&
           ::GetSecurityDescriptorSacl(descriptor.Get(), &present, &sacl, &defaulted) &&
           ::SetSecurityInfo(handle.Get(), SE_FILE_OBJECT,
                             DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION |
                                 LABEL_SECURITY_INFORMATION,
                             nullptr, nullptr, dacl, sacl) == ERROR_SUCCESS;
}

} // namespace

Sandbox::Sandbox(const std::wstring& runFolder, SIZE_T memoryLimit) : memoryLimit_(memoryLimit) {
    Sid run;
    if (!RandomSid(run))
        return;
    UniqueKernelHandle token = NobodysToken(run);
    if (token && (runFolder.empty() || LetTheRunWrite(runFolder, SidText(run.Get()))))
        token_ = std::move(token);
}

UniqueKernelHandle Sandbox::MakeJob() const {
    UniqueKernelHandle job(::CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_ACTIVE_PROCESS |
                                              JOB_OBJECT_LIMIT_JOB_MEMORY | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    limits.BasicLimitInformation.ActiveProcessLimit = 1;
    limits.JobMemoryLimit = memoryLimit_;
    JOBOBJECT_BASIC_UI_RESTRICTIONS ui = {
        JOB_OBJECT_UILIMIT_DESKTOP | JOB_OBJECT_UILIMIT_DISPLAYSETTINGS | JOB_OBJECT_UILIMIT_EXITWINDOWS |
        JOB_OBJECT_UILIMIT_GLOBALATOMS | JOB_OBJECT_UILIMIT_HANDLES | JOB_OBJECT_UILIMIT_READCLIPBOARD |
        JOB_OBJECT_UILIMIT_WRITECLIPBOARD | JOB_OBJECT_UILIMIT_SYSTEMPARAMETERS};
    if (!job || !::SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits)) ||
        !::SetInformationJobObject(job.Get(), JobObjectBasicUIRestrictions, &ui, sizeof(ui)))
        return {};
    return job;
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
