// Where the programs look for DLLs: a DLL under a system DLL's name, beside a copy of the programs or in
// the current folder, is never loaded into them, and every command still does its work.
#include "background/Rotation.h"
#include "tests/LogonBackgroundTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <set>

namespace {

// Windows 7's KnownDLLs, the fewest of the supported systems: these always come from the system folder.
const std::set<std::wstring> kKnownDlls = {
    L"advapi32.dll", L"clbcatq.dll", L"comdlg32.dll", L"difxapi.dll",  L"gdi32.dll",    L"imagehlp.dll",
    L"imm32.dll",    L"kernel32.dll", L"lpk.dll",     L"msctf.dll",    L"msvcrt.dll",   L"normaliz.dll",
    L"nsi.dll",      L"ole32.dll",    L"oleaut32.dll", L"psapi.dll",   L"rpcrt4.dll",   L"sechost.dll",
    L"setupapi.dll", L"shell32.dll",  L"shlwapi.dll", L"urlmon.dll",   L"user32.dll",   L"usp10.dll",
    L"wininet.dll",  L"wldap32.dll",  L"ws2_32.dll",  L"iertutil.dll", L"ntdll.dll"};

// System DLLs that are no KnownDLL and that the programs, or the system DLLs they use, load by name
// while they run: the version functions, the common controls and what they draw with, and what the
// shell and the security functions bring along.
const wchar_t* const kLoadedLate[] = {L"version.dll", L"comctl32.dll", L"uxtheme.dll",  L"dwmapi.dll",
                                      L"msimg32.dll", L"propsys.dll",  L"cryptbase.dll", L"profapi.dll",
                                      L"userenv.dll"};

std::wstring Lower(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

// The DLLs a program's import table names, read from its file (32-bit or 64-bit).
std::set<std::wstring> ImportedDlls(const std::wstring& program) {
    const std::string image = ReadBytes(program);
    const auto at = [&](size_t offset, size_t size) { return offset <= image.size() && size <= image.size() - offset; };
    const auto read32 = [&](size_t offset) {
        DWORD value = 0;
        if (at(offset, 4))
            std::memcpy(&value, image.data() + offset, 4);
        return static_cast<size_t>(value);
    };
    std::set<std::wstring> dlls;
    const size_t pe = read32(0x3C);
    if (!at(pe, 24) || image.compare(pe, 4, std::string("PE\0\0", 4)) != 0)
        return dlls;
    const size_t sections = static_cast<unsigned char>(image[pe + 6]) | static_cast<unsigned char>(image[pe + 7]) << 8;
    const size_t optionalSize = static_cast<unsigned char>(image[pe + 20]) | static_cast<unsigned char>(image[pe + 21]) << 8;
    const size_t optional = pe + 24;
    const bool wide = at(optional, 2) && image[optional] == 0x0B && image[optional + 1] == 0x02;
    const size_t importRva = read32(optional + (wide ? 120 : 104));
    // Where an address of the loaded image lies in the file.
    const auto fileOffset = [&](size_t rva) -> size_t {
        for (size_t s = 0, header = optional + optionalSize; s < sections; ++s, header += 40) {
            const size_t virtualAddress = read32(header + 12), rawSize = read32(header + 16), raw = read32(header + 20);
            if (rva >= virtualAddress && rva < virtualAddress + rawSize)
                return raw + rva - virtualAddress;
        }
        return image.size();
    };
    for (size_t entry = fileOffset(importRva); importRva && at(entry, 20) && read32(entry + 12); entry += 20) {
        const size_t name = fileOffset(read32(entry + 12));
        if (name < image.size())
            dlls.insert(Lower(Utf8ToWide(image.substr(name, image.find('\0', name) - name))));
    }
    return dlls;
}

// The program folder as users unpack it (the zip's contents the test run unpacked, else the build's):
// both programs and the converter's folder.
std::wstring UnpackedProgramFolder() {
    const wchar_t* unpacked = ::_wgetenv(L"BRISVANE_PROGRAM");
    if (!unpacked || !*unpacked)
        return GetProgramFolder();
    const std::wstring program = unpacked;
    return program.substr(0, program.find_last_of(L'\\') + 1);
}

void CopyProgramFolder(const std::wstring& from, const std::wstring& to) {
    for (const wchar_t* program : {L"Brisvane.exe", L"Brisvane.com"})
        ASSERT_TRUE(::CopyFileW((from + program).c_str(), (to + program).c_str(), FALSE)) << Narrow(program);
    ::CreateDirectoryW((to + L"library").c_str(), nullptr);
    WIN32_FIND_DATAW data;
    UniqueFind find(::FindFirstFileW((from + L"library\\*").c_str(), &data));
    for (bool more = static_cast<bool>(find); more; more = ::FindNextFileW(find.Get(), &data))
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ::CopyFileW((from + L"library\\" + data.cFileName).c_str(), (to + L"library\\" + data.cFileName).c_str(),
                        FALSE);
}

// A program started in `folder`, its output in a file for the failure message.
struct Started {
    UniqueKernelHandle process;
    DWORD id = 0;
};
Started Start(const std::wstring& commandLine, const std::wstring& folder, const std::wstring& outputFile) {
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    const UniqueKernelHandle output(::CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                                  CREATE_ALWAYS, 0, nullptr));
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output.Get();
    startup.hStdError = output.Get();
    PROCESS_INFORMATION info = {};
    Started started;
    if (StartProcess(nullptr, commandLine, TRUE, CREATE_NO_WINDOW, folder.c_str(), startup, info)) {
        started.process.Reset(info.hProcess);
        started.id = info.dwProcessId;
        ::CloseHandle(info.hThread);
    }
    return started;
}

// How it ended: its exit code, or none within the time.
DWORD ExitCode(const Started& started, DWORD milliseconds = 120000) {
    DWORD code = 0xFFFFFFFF;
    if (::WaitForSingleObject(started.process.Get(), TimeLimit(milliseconds)) != WAIT_OBJECT_0) {
        ::TerminateProcess(started.process.Get(), 1);
        return code;
    }
    ::GetExitCodeProcess(started.process.Get(), &code);
    return code;
}

// The main window of that process, once it is there.
struct WindowSearch {
    DWORD processId;
    HWND found = nullptr;
};
BOOL CALLBACK FindMainWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    wchar_t className[16] = {};
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && ::GetClassNameW(window, className, 16) && std::wstring(className) == L"TForm1")
        search->found = window;
    return search->found ? FALSE : TRUE;
}
HWND MainWindowOf(DWORD processId) {
    WindowSearch search{processId};
    WaitUntil([&] {
        ::EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    });
    return search.found;
}

// Wine prefers its own DLLs to one found on the search path; told to prefer native ones for the
// programs, it loads the first it finds there, as Windows does. Windows ignores the setting.
class NativeDllsFirst {
public:
    explicit NativeDllsFirst(const std::set<std::wstring>& dlls) {
        for (const wchar_t* program : kPrograms)
            for (const std::wstring& dll : dlls)
                SetRawValue(HKEY_CURRENT_USER, Key(program) + L"\\DllOverrides", dll.substr(0, dll.size() - 4), REG_SZ,
                            TextData(L"native,builtin"));
    }
    ~NativeDllsFirst() {
        for (const wchar_t* program : kPrograms)
            ::RegDeleteTreeW(HKEY_CURRENT_USER, Key(program).c_str());
    }
    NativeDllsFirst(const NativeDllsFirst&) = delete;
    NativeDllsFirst& operator=(const NativeDllsFirst&) = delete;

private:
    static constexpr const wchar_t* kPrograms[] = {L"Brisvane.com", L"Brisvane.exe"};
    static std::wstring Key(const wchar_t* program) { return std::wstring(L"Software\\Wine\\AppDefaults\\") + program; }
};

class DllSearch : public LogonBackgroundTest {
protected:
    void SetUp() override {
        LogonBackgroundTest::SetUp();
        StopRotation();
    }
};

// Every system DLL the programs import that is no KnownDLL, and those loaded later, put as a probe beside
// a copy of the programs and in the current folder: the command line's commands and the window run as
// without them, and no probe is loaded.
TEST_F(DllSearch, NoDllIsLoadedFromTheProgramsFolderOrTheCurrentFolder) {
    const TempFolder root(L"dll-search");
    const std::wstring program = root.Path() + L"program\\", current = root.Path() + L"current\\",
                       marks = root.Path() + L"marks";
    for (const std::wstring& folder : {program, current, marks})
        ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr)) << Narrow(folder);
    ASSERT_NO_FATAL_FAILURE(CopyProgramFolder(UnpackedProgramFolder(), program));

    // What the programs import is loaded before their first statement: KnownDLLs only.
    std::set<std::wstring> probes(std::begin(kLoadedLate), std::end(kLoadedLate));
    for (const wchar_t* name : {L"Brisvane.exe", L"Brisvane.com"}) {
        const std::set<std::wstring> imported = ImportedDlls(program + name);
        ASSERT_TRUE(imported.count(L"kernel32.dll")) << "the import table was not read";
        for (const std::wstring& dll : imported) {
            EXPECT_TRUE(kKnownDlls.count(dll)) << Narrow(name) << " imports " << Narrow(dll);
            if (!kKnownDlls.count(dll))
                probes.insert(dll);
        }
    }
    // Under Wine, two come from the program's folder whatever the program does: its user32 imports
    // version.dll, which is loaded before the program's first statement, and its uxtheme loads msimg32
    // late by a way that skips the program's choice of folders. Windows' own DLLs do neither.
    if (::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) {
        probes.erase(L"version.dll");
        probes.erase(L"msimg32.dll");
    }
    for (const std::wstring& dll : probes) {
        SCOPED_TRACE(Narrow(dll));
        const std::wstring probe = GetProgramFolder() + L"tests\\ProbeDll.dll";
        ASSERT_TRUE(::CopyFileW(probe.c_str(), (program + dll).c_str(), FALSE));
        ASSERT_TRUE(::CopyFileW(probe.c_str(), (current + dll).c_str(), FALSE));
    }
    const NativeDllsFirst nativeFirst(probes);
    const EnvironmentVariable probeMarks(L"BRISVANE_PROBE_MARKS", marks);

    const std::wstring console = L"\"" + program + L"Brisvane.com\"", window = L"\"" + program + L"Brisvane.exe\"";
    const struct {
        std::wstring commandLine;
        DWORD code;
    } runs[] = {
        {console + L" /status", 0},
        {console + L" /apply \"" + Fixture(L"small.png") + L"\"", 0},
        // No folder to take pictures from: it says so, with its own code.
        {console + L" /next", static_cast<DWORD>(Outcome::NoPictureToShow)},
        {window + L" /status", 0},
    };
    const std::wstring output = root.Path() + L"output.txt";
    for (const auto& run : runs) {
        SCOPED_TRACE(Narrow(run.commandLine));
        const Started started = Start(run.commandLine, current, output);
        ASSERT_TRUE(started.process);
        EXPECT_EQ(ExitCode(started), run.code) << ReadBytes(output);
    }
    EXPECT_EQ(Switch().data, Dword(1)) << "the picture was not applied";
    {
        // The window, opened and closed.
        const Started started = Start(window, current, output);
        ASSERT_TRUE(started.process);
        const HWND main = MainWindowOf(started.id);
        EXPECT_TRUE(main) << "no main window";
        if (main)
            ::PostMessageW(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(ExitCode(started, 20000), 0u) << ReadBytes(output);
    }

    WIN32_FIND_DATAW data;
    UniqueFind find(::FindFirstFileW((marks + L"\\*.txt").c_str(), &data));
    for (bool more = static_cast<bool>(find); more; more = ::FindNextFileW(find.Get(), &data))
        ADD_FAILURE() << "loaded: " << ReadBytes(marks + L"\\" + data.cFileName);
}

} // namespace
