// Test helper, made the shell's command for https addresses: writes to the file named first the address
// it was given and, on the next line, the executable name of the process that started it.
#include <windows.h>
#include <tlhelp32.h>

#include <string>

namespace {

// The process's entry in a snapshot of all processes, or an empty one.
PROCESSENTRY32W Entry(HANDLE snapshot, DWORD id) {
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
        if (entry.th32ProcessID == id)
            return entry;
    return {};
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3)
        return 2;
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    const PROCESSENTRY32W parent = Entry(snapshot, Entry(snapshot, ::GetCurrentProcessId()).th32ParentProcessID);
    ::CloseHandle(snapshot);
    const std::wstring text = std::wstring(argv[2]) + L"\n" + parent.szExeFile + L"\n";
    std::string utf8(text.size() * 3, '\0');
    utf8.resize(::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                                      static_cast<int>(utf8.size()), nullptr, nullptr));
    const HANDLE record = ::CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    const bool ok = record != INVALID_HANDLE_VALUE &&
                    ::WriteFile(record, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    if (record != INVALID_HANDLE_VALUE)
        ::CloseHandle(record);
    return ok ? 0 : 1;
}
