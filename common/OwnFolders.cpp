#include "common/OwnFolders.h"

#include "common/Files.h"
#include "common/Handles.h"
#include "common/Language.h"
#include "resources/Texts.h"

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

namespace {

// P shuts out entries inherited from the parent, and OICI hands these entries down to files and
// subfolders made inside. The two texts differ only in the last entry, which lets the Users group
// read and execute.
const wchar_t* Sddl(FolderAccess access) {
    return access == FolderAccess::EveryoneReads ? L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FRFX;;;BU)"
                                                 : L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
}

UniqueLocalMemory Descriptor(FolderAccess access) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ::ConvertStringSecurityDescriptorToSecurityDescriptorW(Sddl(access), SDDL_REVISION_1, &descriptor, nullptr);
    // A failed conversion leaves this null, which both callers turn into a fault.
    return UniqueLocalMemory(descriptor);
}

// The owner of an entry, compared while its descriptor lives.
template <typename F>
bool OwnerIs(HANDLE entry, F&& test) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(entry, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                          &descriptor) != ERROR_SUCCESS)
        return false;
    // `owner` points into this block, so `test` has to run before it is freed and must not keep
    // the pointer.
    const UniqueLocalMemory memory(descriptor);
    return owner && test(owner);
}

// The system, the administrators and TrustedInstaller: the owners whose folders only they can have made;
// and whoever owns the system's own folder (a system that keeps no owners, as Wine, names one for all).
bool TrustedOwner(PSID owner) {
    for (const wchar_t* trusted : {L"S-1-5-18", L"S-1-5-32-544",
                                   L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"}) {
        PSID sid = nullptr;
        if (!::ConvertStringSidToSidW(trusted, &sid))
            continue;
        const UniqueLocalMemory memory(sid);
        if (::EqualSid(owner, sid))
            return true;
    }
    wchar_t windows[MAX_PATH] = {};
    // When the buffer is too small the call returns the length it needs, so n >= MAX_PATH also
    // means there is no usable path.
    const UINT n = ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
    const UniqueKernelHandle system(n > 0 && n < MAX_PATH
                                        ? ::CreateFileW(windows, READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)
                                        : INVALID_HANDLE_VALUE);
    return system && OwnerIs(system.Get(), [&](PSID systemOwner) { return ::EqualSid(owner, systemOwner) != FALSE; });
}

// A handle on the entry itself, never on what a link points to.
UniqueKernelHandle OpenEntry(const std::wstring& path, DWORD access, DWORD share) {
    // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS. Whatever `share` leaves
    // out is refused to other openers for as long as the handle lives.
    return UniqueKernelHandle(::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool IsPlainFolder(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info;
    // A junction or directory link has the directory attribute too, so that bit alone would let it
    // pass. A failed query counts as not plain.
    return ::GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A level that is there already: taken when it is a plain folder of a trusted owner, and given the level's
// rules through the handle. Empty when it is taken, else why not.
std::wstring TakeExisting(const std::wstring& path, FolderAccess access) {
    const UniqueKernelHandle folder = OpenEntry(path, READ_CONTROL | WRITE_DAC, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (!folder)
        return Text(IDS_COMMON_FOLDER_NOT_OPENED, {path});
    if (!IsPlainFolder(folder.Get()))
        return Text(IDS_COMMON_NOT_PLAIN_FOLDER, {path});
    if (!OwnerIs(folder.Get(), TrustedOwner))
        return Text(IDS_COMMON_FOLDER_OF_SOMEONE_ELSE, {path});
    const UniqueLocalMemory descriptor = Descriptor(access);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    if (!descriptor || !::GetSecurityDescriptorDacl(descriptor.Get(), &present, &dacl, &defaulted) ||
        ::SetSecurityInfo(folder.Get(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                          nullptr, nullptr, dacl, nullptr) != ERROR_SUCCESS)
        return Text(IDS_COMMON_FOLDER_NOT_PROTECTED, {path});
    return {};
}

// Marks the entry open on the handle for deletion: it goes when the last handle on it closes.
bool DeleteOnClose(HANDLE handle) {
    // The handle needs DELETE access and, for the retry, the right to read and write attributes.
    FILE_DISPOSITION_INFO disposition = {TRUE};
    if (::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition)))
        return true;
    // A read-only file is deleted once it is no longer read-only.
    FILE_BASIC_INFO basic = {};
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof(basic)))
        return false;
    // Attributes of 0 mean "leave unchanged": a file that is only read-only (0x01) would come to 0
    // and stay so. With NORMAL added it becomes 0x80 and the bit is cleared.
    basic.FileAttributes = (basic.FileAttributes & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_NORMAL;
    return ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof(basic)) &&
           ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof(disposition));
}

} // namespace

std::wstring MakeOwnFolders(const std::wstring& base, const std::vector<FolderLevel>& levels, std::wstring& fault) {
    std::wstring path = base;
    for (const FolderLevel& level : levels) {
        path += level.name;
        const UniqueLocalMemory descriptor = Descriptor(level.access);
        SECURITY_ATTRIBUTES attributes = {sizeof(attributes), descriptor.Get(), FALSE};
        if (!descriptor) {
            fault = Text(IDS_COMMON_FOLDER_NOT_CREATED, {path});
            return {};
        }
        if (!::CreateDirectoryW(path.c_str(), &attributes)) {
            if (::GetLastError() != ERROR_ALREADY_EXISTS) {
                fault = Text(IDS_COMMON_FOLDER_NOT_CREATED, {path});
                return {};
            }
            fault = TakeExisting(path, level.access);
            if (!fault.empty())
                return {};
        }
        path += L"\\";
    }
    fault.clear();
    return path;
}

// Only composes the path, creating and checking nothing. The names must match the levels in
// MakeDataFolder.
std::wstring DataFolder() {
    const std::wstring common = GetSpecialFolderPath(CSIDL_COMMON_APPDATA);
    return common.empty() ? std::wstring() : common + L"Quillmoth\\Brisvane\\";
}

std::wstring MakeDataFolder(std::wstring& fault) {
    const std::wstring common = GetSpecialFolderPath(CSIDL_COMMON_APPDATA);
    if (common.empty()) {
        fault = Text(IDS_COMMON_NO_DATA_FOLDER);
        return {};
    }
    return MakeOwnFolders(common, {{L"Quillmoth", FolderAccess::EveryoneReads}, {L"Brisvane", FolderAccess::EveryoneReads}},
                          fault);
}

std::wstring MakeWorkFolder(std::wstring& fault) {
    const std::wstring data = MakeDataFolder(fault);
    return data.empty() ? data : MakeOwnFolders(data, {{L"Work", FolderAccess::AdministratorsOnly}}, fault);
}

bool IsPlainName(const std::wstring& name) {
    // Refusing separators and the colon keeps the name to one entry of its folder: "..\x", "C:x"
    // and "a:b" fail, while "..x" passes.
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/:") == std::wstring::npos;
}

// Works depth first and reports no failure: an entry that cannot be opened or deleted stays, and
// so do the folders above it.
void RemoveOwnFolderTree(const std::wstring& folder) {
    std::wstring dir = folder;
    if (!dir.empty() && dir.back() == L'\\')
        dir.pop_back();
    // Held without sharing deletion while its entries go, and read through the handle: nobody can move it
    // or put a link in its place meanwhile.
    const UniqueKernelHandle handle =
        OpenEntry(dir, DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (!handle)
        return;
    // For a link the listing is skipped, and only the link itself is deleted below.
    if (IsPlainFolder(handle.Get())) {
        alignas(8) BYTE buffer[16 * 1024];
        // Each call goes on where the last one stopped and fails when no entries are left, which
        // ends the loop.
        while (::GetFileInformationByHandleEx(handle.Get(), FileIdBothDirectoryInfo, buffer, sizeof(buffer))) {
            for (BYTE* at = buffer;;) {
                const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
                // The name has no terminating null and its length is in bytes: 8 bytes are 4
                // characters.
                const std::wstring name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
                const std::wstring path = dir + L"\\" + name;
                // Following these would reopen this folder or climb to its parent and delete
                // there.
                if (name == L"." || name == L"..") {
                } else if ((entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                           !(entry->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                    // The call opens the entry and checks it again, so if a link has replaced the
                    // folder since the listing, only the link goes.
                    RemoveOwnFolderTree(path);
                } else if (const UniqueKernelHandle file =
                               OpenEntry(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) {
                    DeleteOnClose(file.Get());
                }
                if (entry->NextEntryOffset == 0)
                    break;
                // The offset counts from the current entry, not from the start of the buffer.
                at += entry->NextEntryOffset;
            }
        }
    }
    // Windows refuses to mark a folder that still has entries, so this comes after the loop, when
    // the handles on its entries are closed.
    DeleteOnClose(handle.Get());
}
