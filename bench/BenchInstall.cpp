// Measures the whole install against the bare converter command it runs, without its limits, on the same
// photo: the wall-time ratio, the CPU time this process spends waiting during the conversion, and the
// time from a cancel to the converter gone; and an install with a picture for every screen shape against one
// without.
#include "background/uLogonBackground.h"
#include "common/Screen.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

double Seconds(const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
}

double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    return Seconds(kernel) + Seconds(user);
}

double Now() {
    LARGE_INTEGER f, c;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / static_cast<double>(f.QuadPart);
}

// The converter command alone, as cmd.exe runs it for the install but without the limits, waited for plainly.
double BareConverter(const std::wstring& photo) {
    const std::wstring folder = GetProgramFolder();
    const SIZE screen = PrimaryScreenPixels();
    std::wstring command = BuildConverterCommand(folder, photo, {{ConvertedImageFile(), screen.cx, screen.cy}});
    command.erase(command.find(ConverterLimits()), ConverterLimits().size() + 1);
    std::wstring commandLine = L"cmd.exe /C " + command;
    // Hidden and with its output handed to a handle, as the install runs it; nobody reads it here.
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    const HANDLE nul = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                     OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdOutput = nul;
    startup.hStdError = nul;
    PROCESS_INFORMATION process = {};
    const double start = Now();
    const bool started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          folder.c_str(), &startup, &process);
    ::CloseHandle(nul);
    if (!started)
        return -1;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    const double elapsed = Now() - start;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return elapsed;
}

bool ConverterRuns() {
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    bool found = false;
    for (bool more = ::Process32FirstW(snapshot, &entry); more && !found; more = ::Process32NextW(snapshot, &entry))
        found = ::lstrcmpiW(entry.szExeFile, L"convert.exe") == 0;
    ::CloseHandle(snapshot);
    return found;
}

// Seconds from a cancel, given once the converter is at work on the photo, to no converter running.
double CancelToConverterGone(const std::wstring& photo) {
    const HANDLE cancel = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    double cancelled = 0, gone = 0;
    std::thread watcher;
    const InstallWatch watch{cancel, [&](InstallStage stage) {
                                 if (stage != InstallStage::Converting)
                                     return;
                                 watcher = std::thread([&] {
                                     while (!ConverterRuns())
                                         ::Sleep(5);
                                     ::Sleep(500);
                                     cancelled = Now();
                                     ::SetEvent(cancel);
                                     while (ConverterRuns())
                                         ::Sleep(5);
                                     gone = Now();
                                 });
                             }};
    const UserMessage m = InstallLogonBackground(photo, GetProgramFolder(), watch);
    if (watcher.joinable())
        watcher.join();
    ::CloseHandle(cancel);
    return m.outcome == Outcome::Cancelled ? gone - cancelled : -1;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fwprintf(stderr, L"usage: BenchInstall photo [runs]\n");
        return 2;
    }
    const std::wstring photo = argv[1];
    const int runs = argc > 2 ? _wtoi(argv[2]) : 3;
    std::vector<double> bare, install, cpuShare;
    for (int i = 0; i < runs; ++i) {
        // Alternating which goes first keeps a warm or cold cache from favouring either.
        if (i % 2 == 0)
            bare.push_back(BareConverter(photo));
        const double cpu0 = ProcessCpuSeconds(), t0 = Now();
        const UserMessage m = InstallLogonBackground(photo);
        const double wall = Now() - t0, cpu = ProcessCpuSeconds() - cpu0;
        if (m.icon != UserMessage::Icon::Information) {
            std::fwprintf(stderr, L"install failed: %ls\n", m.text.c_str());
            return 1;
        }
        install.push_back(wall);
        cpuShare.push_back(100.0 * cpu / wall);
        if (i % 2 == 1)
            bare.push_back(BareConverter(photo));
    }
    const double ratio = Median(install) / Median(bare);
    std::wprintf(L"install: bare converter %.2f s, whole install %.2f s, ratio %.3f (goal <= 1.05) %ls\n",
                 Median(bare), Median(install), ratio, ratio <= 1.05 ? L"ok" : L"MISSED");
    const double share = Median(cpuShare);
    std::wprintf(L"install: CPU used by the waiting program %.2f %% of the conversion (goal < 2 %%) %ls\n", share,
                 share < 2.0 ? L"ok" : L"MISSED");
    std::vector<double> cancel;
    for (int i = 0; i < runs; ++i)
        cancel.push_back(CancelToConverterGone(photo));
    const double gone = Median(cancel);
    if (gone < 0) {
        std::fwprintf(stderr, L"install: the cancelled install did not say it was cancelled\n");
        return 1;
    }
    std::wprintf(L"install: converter gone %.0f ms after Cancel (goal < 1000 ms) %ls\n", gone * 1000,
                 gone < 1.0 ? L"ok" : L"MISSED");

    // A picture for every screen shape as well, against the screen's alone, taking turns.
    std::vector<double> one, all;
    for (int i = 0; i < runs; ++i) {
        for (const bool allShapes : {i % 2 == 0, i % 2 != 0}) {
            const double t0 = Now();
            const UserMessage m = InstallLogonBackground(photo, GetProgramFolder(), {}, {Placement::Fill, allShapes});
            if (m.icon != UserMessage::Icon::Information) {
                std::fwprintf(stderr, L"install: failed: %ls\n", m.text.c_str());
                return 1;
            }
            (allShapes ? all : one).push_back(Now() - t0);
        }
    }
    RestoreLogonBackground();
    const double shapes = Median(all) / Median(one);
    std::wprintf(L"install: every screen shape %.2f s, the screen's alone %.2f s, ratio %.3f (goal <= 2.0) %ls\n",
                 Median(all), Median(one), shapes, shapes <= 2.0 ? L"ok" : L"MISSED");
    return 0;
}
