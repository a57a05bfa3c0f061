// Measures the whole install against the bare converter command it runs, without its limits, on the same
// photo: the wall-time ratio (and against the plain command that decodes the photo whole, with how much
// their pictures differ), the CPU time this process spends waiting during the conversion, and the
// time from a cancel to the converter gone; and an install with a picture for every screen shape against one
// without. Run as Windows 10 or 11, the lock screen's install against its bare converter command.
#include "background/InstallSteps.h"
#include "background/LogonLocations.h"
#include "bench/Clock.h"
#include "common/LateBound.h"
#include "common/Screen.h"
#include "common/WindowsVersion.h"
#include "tests/Pixels.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdlib>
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

// The converter alone, started as the install starts it but without the limits or the sandbox, waited
// for plainly; with `hinted`, the JPEG decoded no larger than the picture needs, as the install has it.
double BareConverter(const std::wstring& photo, const std::wstring& output, bool hinted,
                     SIZE size = PrimaryScreenPixels(), Placement placement = Placement::Stretch,
                     JpegSize jpegSize = JpegSize::UnderTheLogonLimit) {
    const std::wstring folder = GetProgramFolder();
    std::wstring arguments = ConverterArguments(photo, {{output, size.cx, size.cy}}, placement,
                                                {hinted ? PictureFormat::Jpeg : PictureFormat::Unknown}, jpegSize);
    arguments.erase(arguments.find(ConverterLimits()), ConverterLimits().size() + 1);
    const std::wstring program = ConverterProgram(folder);
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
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
    const bool started = ::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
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

// Of an odd count of figures, the middle one.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The mean absolute difference of two pictures of one size, as a share of full scale; -1 when they
// cannot both be read at that size.
double MeanAbsoluteDifference(const std::wstring& a, const std::wstring& b, SIZE screen = PrimaryScreenPixels()) {
    const ComApartment com(COINIT_MULTITHREADED);
    const PixelsOf first(a, screen), second(b, screen);
    if (!first || !second || first.Size().cx != second.Size().cx || first.Size().cy != second.Size().cy)
        return -1;
    unsigned long long sum = 0;
    for (int y = 0; y < screen.cy; ++y)
        for (int x = 0; x < screen.cx; ++x)
            for (int shift = 0; shift < 24; shift += 8)
                sum += static_cast<unsigned>(std::abs(static_cast<int>(first.At(x, y) >> shift & 0xFF) -
                                                      static_cast<int>(second.At(x, y) >> shift & 0xFF)));
    return static_cast<double>(sum) / (3.0 * screen.cx * screen.cy) / 255.0;
}

// The lock screen's install against its bare converter command, taking turns after a pair not counted.
int BenchLockScreen(const std::wstring& photo, int runs) {
    const std::wstring output = GetTempDir() + L"bench-lockscreen.jpg";
    std::vector<double> bare, install;
    for (int i = -1; i < runs; ++i) {
        for (const bool whole : {i % 2 == 0, i % 2 != 0}) {
            if (!whole) {
                const double seconds = BareConverter(photo, output, true, PrimaryScreenPixels(), Placement::Stretch,
                                                     JpegSize::HighQuality);
                if (i >= 0)
                    bare.push_back(seconds);
                continue;
            }
            const double t0 = Now();
            const UserMessage m = InstallLogonBackground(photo);
            if (m.icon != UserMessage::Icon::Information) {
                std::fwprintf(stderr, L"install (lock screen) failed: %ls\n", m.text.c_str());
                return 1;
            }
            if (i >= 0)
                install.push_back(Now() - t0);
        }
    }
    ::DeleteFileW(output.c_str());
    const double bytes = static_cast<double>(GetFileSizeByName(ConvertedImageFile()));
    RestoreLogonBackground();
    const double ratio = Median(install) / Median(bare);
    std::wprintf(L"install (lock screen): bare converter %.2f s, whole install %.2f s, ratio %.3f (goal <= 1.05) %ls; "
                 L"the picture %.0f KB\n",
                 Median(bare), Median(install), ratio, ratio <= 1.05 ? L"ok" : L"MISSED", bytes / 1024);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fwprintf(stderr, L"usage: BenchInstall photo [runs]\n");
        return 2;
    }
    const std::wstring photo = argv[1];
    // An odd count, for a true median.
    const int runs = (argc > 2 ? std::max(1, _wtoi(argv[2])) : 3) | 1;
    if (ThisWindowsTarget() == LogonTarget::LockScreen)
        return BenchLockScreen(photo, runs);
    const std::wstring plainOutput = GetTempDir() + L"bench-plain.jpg", hintedOutput = GetTempDir() + L"bench-hinted.jpg";
    // The plain command of before the hint, the hinted one, and the whole install, in an order that turns
    // every run, after one run of each that is not counted: a warm or cold cache favours none of them.
    std::vector<double> plain, hinted, install, cpuShare;
    for (int i = -1; i < runs; ++i) {
        for (int k = 0; k < 3; ++k) {
            const int which = (i + 3 + k) % 3;
            if (which == 0 || which == 1) {
                const double seconds = BareConverter(photo, which == 0 ? plainOutput : hintedOutput, which == 1);
                if (i >= 0)
                    (which == 0 ? plain : hinted).push_back(seconds);
                continue;
            }
            const double cpu0 = ProcessCpuSeconds(), t0 = Now();
            const UserMessage m = InstallLogonBackground(photo);
            const double wall = Now() - t0, cpu = ProcessCpuSeconds() - cpu0;
            if (m.icon != UserMessage::Icon::Information) {
                std::fwprintf(stderr, L"install failed: %ls\n", m.text.c_str());
                return 1;
            }
            if (i >= 0) {
                install.push_back(wall);
                cpuShare.push_back(100.0 * cpu / wall);
            }
        }
    }
    const double ratio = Median(install) / Median(hinted), gain = Median(install) / Median(plain);
    std::wprintf(L"install: bare converter %.2f s, whole install %.2f s, ratio %.3f (goal <= 1.05) %ls\n",
                 Median(hinted), Median(install), ratio, ratio <= 1.05 ? L"ok" : L"MISSED");
    std::wprintf(L"install: against the plain converter command of a full decode (%.2f s): ratio %.3f (goal <= 0.6) %ls\n",
                 Median(plain), gain, gain <= 0.6 ? L"ok" : L"MISSED");
    const double difference = MeanAbsoluteDifference(plainOutput, ConvertedImageFile());
    std::wprintf(L"install: its picture against the full decode's: mean absolute difference %.2f %% (goal < 1 %%) %ls\n",
                 difference * 100, difference >= 0 && difference < 0.01 ? L"ok" : L"MISSED");
    ::DeleteFileW(plainOutput.c_str());
    ::DeleteFileW(hintedOutput.c_str());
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

    // A picture for every screen shape as well, against the screen's alone, taking turns after a pair
    // that is not counted.
    std::vector<double> one, all;
    for (int i = -1; i < runs; ++i) {
        for (const bool allShapes : {i % 2 == 0, i % 2 != 0}) {
            const double t0 = Now();
            const UserMessage m = InstallLogonBackground(photo, GetProgramFolder(), {}, {Placement::Fill, allShapes});
            if (m.icon != UserMessage::Icon::Information) {
                std::fwprintf(stderr, L"install: failed: %ls\n", m.text.c_str());
                return 1;
            }
            if (i >= 0)
                (allShapes ? all : one).push_back(Now() - t0);
        }
    }
    const double shapes = Median(all) / Median(one);
    std::wprintf(L"install: every screen shape %.2f s, the screen's alone %.2f s, ratio %.3f (goal <= 2.0) %ls\n",
                 Median(all), Median(one), shapes, shapes <= 2.0 ? L"ok" : L"MISSED");
    // Each shape's picture against one made on its own from the photo, with a quality found for it alone.
    InstallLogonBackground(photo, GetProgramFolder(), {}, {Placement::Fill, true});
    double worst = 0;
    const wchar_t* worstName = L"";
    const std::wstring alone = GetTempDir() + L"bench-alone.jpg";
    for (const ShapePicture& shape : ShapePictures) {
        BareConverter(photo, alone, true, {shape.width, shape.height}, Placement::Fill);
        const double d =
            MeanAbsoluteDifference(alone, LogonBackgroundsFolder() + shape.name, {shape.width, shape.height});
        if (d < 0 || d > worst) {
            worst = d < 0 ? 1 : d;
            worstName = shape.name;
        }
    }
    ::DeleteFileW(alone.c_str());
    RestoreLogonBackground();
    std::wprintf(L"install: every shape against its picture made alone: mean absolute difference at most %.2f %% (%ls; "
                 L"goal < 1 %%) %ls\n",
                 worst * 100, worstName, worst < 0.01 ? L"ok" : L"MISSED");
    return 0;
}
