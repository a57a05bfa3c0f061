// A DLL that tells when it is loaded: put under a system DLL's name where no program should look for
// one, it appends the path it was loaded from to a file of its name in the folder BRISVANE_PROBE_MARKS
// names. It has none of the functions it stands for.
#include "common/Handles.h"

#include <windows.h>

namespace {

void Mark(HINSTANCE instance) {
    wchar_t folder[MAX_PATH] = {};
    wchar_t path[MAX_PATH] = {};
    const DWORD n = ::GetEnvironmentVariableW(L"BRISVANE_PROBE_MARKS", folder, MAX_PATH);
    const DWORD length = ::GetModuleFileNameW(instance, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH || length == 0 || length >= MAX_PATH)
        return;
    const wchar_t* name = path;
    for (const wchar_t* c = path; *c; ++c)
        if (*c == L'\\')
            name = c + 1;
    // Only kernel32 while the loader runs this.
    wchar_t marker[2 * MAX_PATH + 8] = {};
    ::lstrcpyW(marker, folder);
    ::lstrcatW(marker, L"\\");
    ::lstrcatW(marker, name);
    ::lstrcatW(marker, L".txt");
    const UniqueKernelHandle file(::CreateFileW(marker, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                OPEN_ALWAYS, 0, nullptr));
    if (!file)
        return;
    char line[4 * MAX_PATH] = {};
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, path, -1, line, sizeof(line) - 2, nullptr, nullptr);
    DWORD written = 0;
    if (bytes > 0) {
        line[bytes - 1] = '\n';
        ::WriteFile(file.Get(), line, static_cast<DWORD>(bytes), &written, nullptr);
    }
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH)
        Mark(instance);
    return TRUE;
}
