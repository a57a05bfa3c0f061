#include "common/LateBound.h"

#include <string>

FARPROC LateProcAddress(const wchar_t* dll, const char* name) {
    // By full path: a DLL of the same name beside the program (say, in a download folder) is never
    // the one loaded.
    wchar_t folder[MAX_PATH] = {};
    const UINT n = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return nullptr;
    const std::wstring path = std::wstring(folder, n) + L"\\" + dll;
    // Never freed: the functions stay in use for the rest of the run.
    const HMODULE module = ::LoadLibraryW(path.c_str());
    return module ? ::GetProcAddress(module, name) : nullptr;
}

FARPROC SideBySideProcAddress(const wchar_t* dll, const char* name) {
    // Never freed, as above.
    const HMODULE module = ::LoadLibraryW(dll);
    return module ? ::GetProcAddress(module, name) : nullptr;
}

void LoadDllsFromTheSystemFolderOnly() {
    if (late::SetDefaultDllDirectories && late::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32))
        return;
    // Without it, at least the current folder leaves the search.
    ::SetDllDirectoryW(L"");
}
