#include "common/InstallLock.h"

#include "common/Job.h"
#include "common/Language.h"
#include "resources/Texts.h"

#include <aclapi.h>
#include <sddl.h>

namespace {

// SYSTEM and Administrators, and no one else; owned by Administrators.
constexpr wchar_t kAdministratorsOnly[] = L"O:BAD:P(A;;GA;;;SY)(A;;GA;;;BA)";
// Where the system has no private namespaces (Wine): a name anyone could take first, used only when its
// owner is SYSTEM or Administrators.
constexpr wchar_t kFallbackName[] = L"Global\\Brisvane.InstallLock";

struct BoundaryTraits {
    using Type = HANDLE;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) { ::DeleteBoundaryDescriptor(h); }
};

// A namespace only SYSTEM and Administrators can create or open: its boundary holds the Administrators
// SID, which a process must have to create it.
UniqueHandle<PrivateNamespaceTraits> AdministratorsNamespace(SECURITY_ATTRIBUTES& security) {
    UniqueHandle<BoundaryTraits> boundary(::CreateBoundaryDescriptorW(L"Brisvane.InstallLock", 0));
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(administrators);
    if (!boundary || !::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size))
        return {};
    // Adding may move the descriptor.
    HANDLE moved = boundary.Release();
    const bool added = ::AddSIDToBoundaryDescriptor(&moved, administrators);
    boundary.Reset(moved);
    if (!added)
        return {};
    // Another run may close the last handle of the namespace between a failed create and the open.
    for (int attempt = 0; attempt < 3; ++attempt) {
        UniqueHandle<PrivateNamespaceTraits> created(::CreatePrivateNamespaceW(&security, boundary.Get(), L"Brisvane"));
        if (created || ::GetLastError() != ERROR_ALREADY_EXISTS)
            return created;
        UniqueHandle<PrivateNamespaceTraits> opened(::OpenPrivateNamespaceW(boundary.Get(), L"Brisvane"));
        if (opened)
            return opened;
    }
    return {};
}

bool OwnedByAdministratorsOrSystem(HANDLE object) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                          &descriptor) != ERROR_SUCCESS)
        return false;
    const UniqueLocalMemory kept(descriptor);
    return owner && (::IsWellKnownSid(owner, WinBuiltinAdministratorsSid) || ::IsWellKnownSid(owner, WinLocalSystemSid));
}

} // namespace

std::wstring InstallLockHeldTooLongText() { return Text(IDS_COMMON_INSTALL_LOCK_HELD_TOO_LONG); }

InstallLock::InstallLock() {
    SECURITY_ATTRIBUTES security = {sizeof(security), nullptr, FALSE};
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(kAdministratorsOnly, SDDL_REVISION_1,
                                                                &security.lpSecurityDescriptor, nullptr))
        return;
    const UniqueLocalMemory descriptor(security.lpSecurityDescriptor);
    namespace_ = AdministratorsNamespace(security);
    if (namespace_) {
        mutex_.Reset(::CreateMutexW(&security, FALSE, L"Brisvane\\Install"));
        return;
    }
    const HANDLE mutex = ::CreateMutexW(&security, FALSE, kFallbackName);
    const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
    mutex_.Reset(mutex);
    // Made first by someone else: not ours to wait for.
    if (mutex_ && existed && !OwnedByAdministratorsOrSystem(mutex_.Get()))
        mutex_.Reset();
}

InstallLock::~InstallLock() {
    if (owned_)
        ::ReleaseMutex(mutex_.Get());
}

LockResult InstallLock::Take(HANDLE cancel, const std::function<void()>& waiting, DWORD patience) {
    if (!mutex_)
        return LockResult::Taken;
    const DWORD now = ::WaitForSingleObject(mutex_.Get(), 0);
    if (now == WAIT_OBJECT_0 || now == WAIT_ABANDONED) {
        owned_ = true;
        return LockResult::Taken;
    }
    if (waiting)
        waiting();
    const int signalled = WaitForAny({mutex_.Get(), cancel}, patience);
    if (signalled == 1)
        return LockResult::Cancelled;
    if (signalled != 0)
        return LockResult::HeldTooLong;
    owned_ = true;
    return LockResult::Taken;
}
