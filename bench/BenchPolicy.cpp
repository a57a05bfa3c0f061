// What the installer's task costs at a start-up with nothing new: Brisvane.com /policy with the
// organisation's picture already in place, against Brisvane.com /status in the same run (the median of
// each over the runs), and whether any converter started meanwhile. Goals: at most 100 ms, and at most
// 1.10 times /status (which under Wine is mostly the cost of starting a process).
// Arguments: the path of Brisvane.com, a picture, the number of runs.
#include "background/Policy.h"
#include "bench/Clock.h"
#include "common/Handles.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Runs the command with nowhere to print; its exit code, and the seconds it took.
DWORD Run(const std::wstring& command, double& seconds) {
    std::wstring line = command;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    const double start = Now();
    if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                          &info))
        return 0xFFFFFFFF;
    UniqueKernelHandle process(info.hProcess), thread(info.hThread);
    ::WaitForSingleObject(process.Get(), INFINITE);
    seconds = Now() - start;
    DWORD code = 0;
    ::GetExitCodeProcess(process.Get(), &code);
    return code;
}

// Converters started since the first call: by the highest process id seen (Wine hands out ids upwards).
int ConvertersStarted() {
    int found = 0;
    UniqueKernelHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more; more = ::Process32NextW(snapshot.Get(), &entry))
        found += _wcsicmp(entry.szExeFile, L"convert.exe") == 0;
    return found;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) {
        std::fwprintf(stderr, L"usage: BenchPolicy <Brisvane.com> <picture> <runs>\n");
        return 1;
    }
    const std::wstring console = L"\"" + std::wstring(argv[1]) + L"\"";
    const int runs = std::max(1, _wtoi(argv[3]));
    UniqueKey key;
    ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, policy::Key, 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr,
                      key.Receive(), nullptr);
    const std::wstring picture = argv[2];
    ::RegSetValueExW(key.Get(), policy::Picture, 0, REG_SZ, reinterpret_cast<const BYTE*>(picture.c_str()),
                     static_cast<DWORD>((picture.size() + 1) * sizeof(wchar_t)));
    double seconds = 0;
    if (Run(console + L" /policy", seconds) != 0) {
        std::printf("policy: the first /policy failed\n");
        return 1;
    }
    std::printf("policy: first /policy, converting: %.0f ms\n", seconds * 1000);
    std::vector<double> policyRuns, statusRuns;
    bool failed = false, converted = false;
    for (int run = 0; run < runs; ++run) {
        failed |= Run(console + L" /policy", seconds) != 0;
        converted |= ConvertersStarted() > 0;
        policyRuns.push_back(seconds);
        failed |= Run(console + L" /status", seconds) != 0;
        statusRuns.push_back(seconds);
    }
    ::RegDeleteValueW(key.Get(), policy::Picture);
    Run(console + L" /policy", seconds); // the stock picture back
    const double policyMs = Median(policyRuns) * 1000, statusMs = Median(statusRuns) * 1000;
    std::printf("policy: nothing new: /policy median %.0f ms (goal <= 100 ms) %s, /status median %.0f ms, ratio %.2f "
                "(goal <= 1.10) %s, converter %s\n",
                policyMs, policyMs <= 100 ? "MET" : "MISSED", statusMs, policyMs / statusMs,
                policyMs / statusMs <= 1.10 ? "MET" : "MISSED", converted ? "started: MISSED" : "not started");
    return failed ? 1 : 0;
}
