#include "background/TaskProgram.h"

#include "common/FileVersion.h"
#include "common/Files.h"
#include "common/Handles.h"
#include "common/Language.h"
#include "common/LateBound.h"
#include "common/OwnFolders.h"
#include "resources/Texts.h"

#include <shlobj.h>

#include <array>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

// The installer's component that holds Brisvane.exe (resources/Brisvane.wxs), the same in every version.
constexpr wchar_t kInstalledProgramComponent[] = L"{0B1C2D3E-4F50-4617-8293-A4B5C6D7E8F9}";

// The program must stay first: InstalledTaskProgram and the version check take entry 0.
constexpr const wchar_t* kFiles[] = {L"Brisvane.com", L"library\\convert.exe", L"library\\policy.xml"};

// For comparing: all 0 when the file has none.
FileVersion VersionOf(const std::wstring& path) { return ReadFileVersion(path).value_or(FileVersion{}); }

// False also when either file is missing or cannot be read, so callers take false as a reason to
// copy, or as a copy that failed.
bool SameBytes(const std::wstring& a, const std::wstring& b) {
    const UniqueKernelHandle first(::CreateFileW(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                 FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    const UniqueKernelHandle second(::CreateFileW(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER sizeA, sizeB;
    if (!first || !second || !::GetFileSizeEx(first.Get(), &sizeA) || !::GetFileSizeEx(second.Get(), &sizeB) ||
        sizeA.QuadPart != sizeB.QuadPart)
        return false;
    std::vector<char> bufferA(64 * 1024), bufferB(64 * 1024);
    for (;;) {
        DWORD gotA = 0, gotB = 0;
        if (!::ReadFile(first.Get(), bufferA.data(), static_cast<DWORD>(bufferA.size()), &gotA, nullptr) ||
            !::ReadFile(second.Get(), bufferB.data(), static_cast<DWORD>(bufferB.size()), &gotB, nullptr) ||
            gotA != gotB)
            return false;
        // Both files ended together with no difference found. A file of 150,000 bytes arrives as
        // 65,536, 65,536 and 18,928, then 0; two empty files end here at once.
        if (gotA == 0)
            return true;
        if (std::memcmp(bufferA.data(), bufferB.data(), gotA) != 0)
            return false;
    }
}

// One file put in place: copied beside its target, checked, then moved over it; a target in use (the task
// running it) is moved aside first, to go at the next start of Windows.
bool CopyChecked(const std::wstring& source, const std::wstring& target) {
    // Both names lie in the target's own folder, so the moves are renames on one volume and copy
    // no data.
    const std::wstring staged = target + L".new", aside = target + L".old";
    if (!::CopyFileW(source.c_str(), staged.c_str(), FALSE) || !SameBytes(source, staged)) {
        ::DeleteFileW(staged.c_str());
        return false;
    }
    // The usual case. It fails while the target is running, which leads to the way round below.
    if (::MoveFileExW(staged.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return SameBytes(source, target);
    ::DeleteFileW(aside.c_str());
    // Windows lets a running program's file be renamed, though not overwritten. The second move
    // needs no replace flag, as the first has just freed the name.
    if (::MoveFileExW(target.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING) &&
        ::MoveFileExW(staged.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        // The delete fails while the old program still runs; the null target then asks Windows to
        // delete it at the next start.
        if (!::DeleteFileW(aside.c_str()))
            ::MoveFileExW(aside.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        return SameBytes(source, target);
    }
    ::DeleteFileW(staged.c_str());
    return false;
}

} // namespace

std::wstring InstalledProgramFolder() {
    const std::wstring programFiles = GetSpecialFolderPath(CSIDL_PROGRAM_FILES);
    // The same levels as InstallTaskProgram makes; change both together.
    return programFiles.empty() ? std::wstring() : programFiles + L"Quillmoth\\Brisvane\\";
}

std::wstring InstalledTaskProgram() {
    const std::wstring folder = InstalledProgramFolder();
    // Without a folder the path stays empty, not a bare file name that would be looked for
    // elsewhere.
    return folder.empty() ? folder : folder + kFiles[0];
}

TaskProgram InstallTaskProgram(const std::wstring& programFolder) {
    const std::wstring programFiles = GetSpecialFolderPath(CSIDL_PROGRAM_FILES);
    if (programFiles.empty())
        return {{}, Fail(Text(IDS_TASKPROGRAM_NO_PROGRAM_FOLDER), Outcome::FolderNotMade)};
    std::wstring fault;
    const std::wstring folder = MakeOwnFolders(programFiles,
                                               {{L"Quillmoth", FolderAccess::EveryoneReads},
                                                {L"Brisvane", FolderAccess::EveryoneReads},
                                                {L"library", FolderAccess::EveryoneReads}},
                                               fault);
    if (folder.empty())
        return {{}, Fail(Text(IDS_TASKPROGRAM_FOLDER_NOT_MADE, {fault}), Outcome::FolderNotMade)};
    const std::wstring installed = InstalledTaskProgram();
    if (::CompareStringOrdinal(programFolder.c_str(), -1, InstalledProgramFolder().c_str(), -1, TRUE) == CSTR_EQUAL ||
        (FileExists(installed) && VersionOf(installed) > VersionOf(programFolder + kFiles[0])))
        return {installed, GoOn()};
    for (const wchar_t* file : kFiles) {
        const std::wstring source = programFolder + file, target = InstalledProgramFolder() + file;
        if (!FileExists(source))
            return {{}, Warn(Text(IDS_TASKPROGRAM_FILE_MISSING, {source}), Outcome::Failed)};
        if (!SameBytes(source, target) && !CopyChecked(source, target))
            return {{}, Fail(Text(IDS_TASKPROGRAM_NOT_COPIED, {InstalledProgramFolder()}), Outcome::NotSaved)};
    }
    return {installed, GoOn()};
}

bool InstalledByTheInstaller(const std::wstring& program) {
    if (!late::MsiLocateComponentW)
        return false;
    wchar_t path[MAX_PATH];
    DWORD length = MAX_PATH;
    const INSTALLSTATE state = late::MsiLocateComponentW(kInstalledProgramComponent, path, &length);
    return state == INSTALLSTATE_LOCAL && ::CompareStringOrdinal(path, -1, program.c_str(), -1, TRUE) == CSTR_EQUAL;
}
