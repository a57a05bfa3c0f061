// Test helper, copied as library\convert.exe: records its arguments in args.txt (UTF-8, one a line)
// and writes as many bytes as standin.txt in its folder says to each file a "-write" names (with none,
// to its last argument; "none": nothing), after as many milliseconds as the number after that says
// (none: at once), as a long conversion.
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
        std::ofstream args((folder + L"args.txt").c_str(), std::ios::binary);
        for (int i = 1; i < argc; ++i)
            args << Utf8(argv[i]) << "\n";
    }
    std::ifstream config((folder + L"standin.txt").c_str());
    std::string size = "none";
    unsigned long work = 0;
    config >> size >> work;
    ::Sleep(work);
    if (size == "none" || argc < 2)
        return 1;
    const auto write = [&](const wchar_t* path) {
        std::ofstream out(path, std::ios::binary);
        out << std::string(std::stoul(size), 'x');
    };
    bool wrote = false;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::wstring(argv[i]) == L"-write" && std::wstring(argv[i + 1]).rfind(L"mpr:", 0) != 0) {
            write(argv[i + 1]);
            wrote = true;
        }
    if (!wrote)
        write(argv[argc - 1]);
    return 0;
}
