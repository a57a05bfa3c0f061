// Test helper, copied as library\convert.exe: records its arguments in args.PID.txt (UTF-8, one a line)
// and writes as many bytes as standin.txt in its folder says to each file a "-write" names (with none,
// to its last argument; "none": nothing), after as many milliseconds as the number after that says
// (none: at once), as a long conversion; a third number, when there is one, is the size of every file
// after the first of a run.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::wstring Folder() {
    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s = path;
    return s.substr(0, s.find_last_of(L'\\') + 1);
}

std::string Utf8(const std::wstring& w) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(n, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring folder = Folder();
    {
        // A file for each run: an install may run several at once.
        std::ofstream args((folder + L"args." + std::to_wstring(::GetCurrentProcessId()) + L".txt").c_str(),
                           std::ios::binary);
        for (int i = 1; i < argc; ++i)
            args << Utf8(argv[i]) << "\n";
    }
    std::ifstream config((folder + L"standin.txt").c_str());
    std::string size = "none";
    unsigned long work = 0;
    std::string later;
    config >> size >> work >> later;
    ::Sleep(work);
    if (size == "none" || argc < 2)
        return 1;
    bool wrote = false;
    const auto write = [&](const wchar_t* path) {
        std::ofstream out(path, std::ios::binary);
        out << std::string(std::stoul(wrote && !later.empty() ? later : size), 'x');
    };
    for (int i = 1; i + 1 < argc; ++i)
        if (std::wstring(argv[i]) == L"-write" && std::wstring(argv[i + 1]).rfind(L"mpr:", 0) != 0) {
            write(argv[i + 1]);
            wrote = true;
        }
    if (!wrote)
        write(argv[argc - 1]);
    return 0;
}
