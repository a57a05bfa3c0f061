// Start-up of a program against two yardstick programs (an empty window, and one with the same standard
// controls), started in turn in the same desktop: the time from CreateProcess to the first paint of its
// window, and its private memory once it is up.
// Works on any program that shows a top-level window; the programs carry no hooks for it.
// With --installed, Brisvane.exe against itself: with a large logon picture installed and with none,
// and the time from activating its window to the state it shows being read again.
// With --dpi, Brisvane.exe started at 96 and at 144 dpi in turn.
// With --preview, Brisvane.exe given large pictures in its file box: the time until their preview shows,
// its peak private memory meanwhile, and the slowest answer of its window.
// With --apply, Brisvane.exe applying a large picture: the slowest answer of its window while it converts.
#include "background/InstallSteps.h"
#include "background/LogonActions.h"
#include "bench/Clock.h"
#include "common/Handles.h"

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A window counts as painted once it is visible and neither it nor any visible child has an update
// region left. Showing a window invalidates it, and only the owner's WM_PAINT handling (BeginPaint or
// ValidateRect) empties that region, so this is the moment the owner has drawn the whole window.
// GetUpdateRect with bErase FALSE only reads the region: it sends nothing to the window.
bool HasPendingPaint(HWND window) {
    RECT pending;
    return ::GetUpdateRect(window, &pending, FALSE) != 0;
}

BOOL CALLBACK FindPendingChild(HWND child, LPARAM found) {
    if (::IsWindowVisible(child) && HasPendingPaint(child)) {
        *reinterpret_cast<bool*>(found) = true;
        return FALSE;
    }
    return TRUE;
}

bool Painted(HWND window) {
    if (!::IsWindowVisible(window) || HasPendingPaint(window))
        return false;
    bool pendingChild = false;
    ::EnumChildWindows(window, FindPendingChild, reinterpret_cast<LPARAM>(&pendingChild));
    return !pendingChild;
}

struct Search {
    DWORD processId;
    HWND window;
};

BOOL CALLBACK FindVisibleWindowOf(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && ::IsWindowVisible(window)) {
        search->window = window;
        return FALSE;
    }
    return TRUE;
}

struct Sample {
    double paintMs = -1;
    double privateKiB = -1;
};

Sample Measure(const std::wstring& program, HWND* shown = nullptr) {
    Sample sample;
    if (shown)
        *shown = nullptr;
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    const double start = Now();
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &info)) {
        std::fwprintf(stderr, L"cannot start %ls (error %lu)\n", program.c_str(), ::GetLastError());
        return sample;
    }
    UniqueKernelHandle process(info.hProcess), thread(info.hThread);

    Search search = {info.dwProcessId, nullptr};
    while (Now() - start < 60) {
        if (!search.window)
            ::EnumWindows(FindVisibleWindowOf, reinterpret_cast<LPARAM>(&search));
        if (search.window && Painted(search.window)) {
            sample.paintMs = (Now() - start) * 1000;
            break;
        }
        if (::WaitForSingleObject(process.Get(), 1) == WAIT_OBJECT_0)
            break;
    }
    if (sample.paintMs >= 0) {
        // Read the memory once the program has settled after its first paint, as a user finds it.
        ::Sleep(500);
        PROCESS_MEMORY_COUNTERS_EX counters = {};
        counters.cb = sizeof(counters);
        if (::GetProcessMemoryInfo(process.Get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                   sizeof(counters))) {
            // Both fields are the process's commit charge; Wine fills only the older one for other processes.
            const SIZE_T bytes = counters.PrivateUsage ? counters.PrivateUsage : counters.PagefileUsage;
            sample.privateKiB = static_cast<double>(bytes) / 1024;
        }
        if (shown) {
            *shown = search.window; // the caller goes on with it and closes it
            return sample;
        }
        ::PostMessageW(search.window, WM_CLOSE, 0, 0);
    } else {
        std::fwprintf(stderr, L"%ls showed no painted window\n", program.c_str());
    }
    if (::WaitForSingleObject(process.Get(), 5000) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.Get(), 1);
        ::WaitForSingleObject(process.Get(), 5000);
    }
    return sample;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::wstring FileName(const std::wstring& path) { return path.substr(path.find_last_of(L"\\/") + 1); }

// The machine as the logon-state figures need it: a picture installed and switched on, or nothing.
void InstallPicture(const std::wstring& jpeg) {
    ::CreateDirectoryW((LogonSystemDir() + L"oobe\\info").c_str(), nullptr);
    ::CreateDirectoryW(LogonBackgroundsFolder().c_str(), nullptr);
    ::CopyFileW(jpeg.c_str(), LogonBackgroundFile().c_str(), FALSE);
    SetLogonBackgroundSwitch(true, GoOn());
}

void RemovePicture() {
    ::DeleteFileW(LogonBackgroundFile().c_str());
    SetLogonBackgroundSwitch(false, GoOn());
}

std::wstring TextOf(HWND window) {
    wchar_t buffer[1024] = {};
    DWORD_PTR copied = 0;
    ::SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 5000, &copied);
    return buffer;
}

BOOL CALLBACK FindStatus(HWND child, LPARAM found) {
    if (TextOf(child).rfind(L"Custom logon background: ", 0) == 0) {
        *reinterpret_cast<HWND*>(found) = child;
        return FALSE;
    }
    return TRUE;
}

// Waits for the window's status line to begin with `prefix`; the milliseconds it took, or -1.
double WaitForStatus(HWND main, const std::wstring& prefix, double since) {
    while (Now() - since < 10) {
        HWND status = nullptr;
        ::EnumChildWindows(main, FindStatus, reinterpret_cast<LPARAM>(&status));
        if (status && TextOf(status).rfind(prefix, 0) == 0)
            return (Now() - since) * 1000;
        ::Sleep(1);
    }
    return -1;
}

// Activates a window as a user does, by a click at a point of it (in screen coordinates); true once it
// is the foreground window. SetForegroundWindow from another process may be refused, as it should be.
bool ClickToActivate(HWND window, POINT at) {
    const int width = ::GetSystemMetrics(SM_CXSCREEN), height = ::GetSystemMetrics(SM_CYSCREEN);
    const auto mouse = [&](DWORD flags) {
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dx = at.x * 65535 / (width - 1);
        input.mi.dy = at.y * 65535 / (height - 1);
        input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
        ::SendInput(1, &input, sizeof(input));
    };
    // This thread's own window answers the click only while its messages are dispatched.
    const auto pump = [](DWORD milliseconds) {
        const DWORD start = ::GetTickCount();
        do {
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
            ::Sleep(5);
        } while (::GetTickCount() - start < milliseconds);
    };
    // A click that comes while the last activation still settles may be lost: it is tried again.
    for (int attempt = 0; attempt < 3 && ::GetForegroundWindow() != window; ++attempt) {
        mouse(MOUSEEVENTF_MOVE);
        pump(50);
        mouse(MOUSEEVENTF_LEFTDOWN);
        mouse(MOUSEEVENTF_LEFTUP);
        for (int i = 0; i < 100 && ::GetForegroundWindow() != window; ++i)
            pump(20);
    }
    return ::GetForegroundWindow() == window;
}

// A point of a window's client area, in screen coordinates. Not its caption: a click there begins a move,
// and the next click's mouse move would drag the window along.
POINT InClientArea(HWND window, POINT at) {
    ::ClientToScreen(window, &at);
    return at;
}

int BenchLogonState(const std::wstring& program, const std::wstring& jpeg, int runs) {
    std::vector<double> paint[2];
    for (int run = -1; run < runs; ++run) {
        for (int k = 0; k < 2; ++k) {
            const int installed = (run + 2 + k) % 2;
            installed ? InstallPicture(jpeg) : RemovePicture();
            ::Sleep(200);
            const Sample s = Measure(program);
            if (s.paintMs < 0)
                return 1;
            if (run >= 0)
                paint[installed].push_back(s.paintMs);
        }
    }
    const double ratio = Median(paint[1]) / Median(paint[0]);
    std::wprintf(L"logon state: first paint %.1f ms with a large picture installed, %.1f ms with none\n",
                 Median(paint[1]), Median(paint[0]));
    std::wprintf(L"logon state: first paint ratio %.3f (goal <= 1.05) %ls\n", ratio, ratio <= 1.05 ? L"ok" : L"MISSED");

    // Activation: another window in front, the switch changed behind the program's back, then its
    // window activated again by a click on it, as a user does. The clock starts once the
    // window is active: what is measured is the program's own refresh.
    InstallPicture(jpeg);
    HWND main = nullptr;
    if (Measure(program, &main).paintMs < 0 || !main || WaitForStatus(main, L"Custom logon background: on", Now()) < 0)
        return 1;
    // A window of its own class: a click on a static control goes through to what lies below it.
    WNDCLASSW otherClass = {};
    otherClass.lpfnWndProc = ::DefWindowProcW;
    otherClass.hInstance = ::GetModuleHandleW(nullptr);
    otherClass.lpszClassName = L"BenchOtherWindow";
    ::RegisterClassW(&otherClass);
    const HWND other = ::CreateWindowExW(0, otherClass.lpszClassName, L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                         300, 150, nullptr, nullptr, otherClass.hInstance, nullptr);
    std::vector<double> refresh;
    for (int run = 0; run < runs; ++run) {
        const bool on = run % 2 != 0;
        if (!ClickToActivate(other, InClientArea(other, {100, 50}))) {
            std::wprintf(L"logon state: could not activate the other window\n");
            break;
        }
        SetLogonBackgroundSwitch(on, GoOn());
        // An empty place of the blue heading, between its text and its badge.
        if (!ClickToActivate(main, InClientArea(main, {450, 30}))) {
            std::wprintf(L"logon state: could not activate Brisvane's window\n");
            break;
        }
        const double start = Now();
        const double ms = WaitForStatus(main, on ? L"Custom logon background: on" : L"Custom logon background: off",
                                        start);
        if (ms < 0) {
            std::wprintf(L"logon state: Brisvane's window was activated but did not show the changed state\n");
            break;
        }
        refresh.push_back(ms);
    }
    ::DestroyWindow(other);
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    RemovePicture();
    if (refresh.size() != static_cast<size_t>(runs))
        return 1;
    const auto [fastest, slowest] = std::minmax_element(refresh.begin(), refresh.end());
    std::wprintf(L"logon state: activation to refreshed state %.1f ms (%.1f to %.1f)\n", Median(refresh), *fastest,
                 *slowest);
    std::wprintf(L"logon state: medians of %d runs, ranges in brackets\n", runs);
    return 0;
}

// The dpi of the programs started from now on, as Control Panel sets it for the user; 0 removes it.
void SetUserDpi(DWORD dpi) {
    constexpr wchar_t key[] = L"Control Panel\\Desktop", value[] = L"LogPixels";
    if (dpi)
        ::RegSetKeyValueW(HKEY_CURRENT_USER, key, value, REG_DWORD, &dpi, sizeof(dpi));
    else
        ::RegDeleteKeyValueW(HKEY_CURRENT_USER, key, value);
}

int BenchDpi(const std::wstring& program, int runs) {
    const DWORD dpis[2] = {96, 144};
    std::vector<double> paint[2];
    for (int run = -1; run < runs; ++run) {
        for (int k = 0; k < 2; ++k) {
            const int i = (run + 2 + k) % 2;
            SetUserDpi(dpis[i]);
            ::Sleep(200);
            const Sample s = Measure(program);
            if (s.paintMs < 0) {
                SetUserDpi(0);
                return 1;
            }
            if (run >= 0)
                paint[i].push_back(s.paintMs);
        }
    }
    SetUserDpi(0);
    const double ratio = Median(paint[1]) / Median(paint[0]);
    std::wprintf(L"dpi: first paint %.1f ms at 144 dpi, %.1f ms at 96 dpi\n", Median(paint[1]), Median(paint[0]));
    std::wprintf(L"dpi: first paint ratio %.3f (goal <= 1.10) %ls\n", ratio, ratio <= 1.1 ? L"ok" : L"MISSED");
    std::wprintf(L"dpi: medians of %d runs\n", runs);
    return 0;
}

BOOL CALLBACK FindFileBox(HWND child, LPARAM found) {
    wchar_t name[16] = {};
    ::GetClassNameW(child, name, 16);
    if (::lstrcmpiW(name, L"Edit") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

BOOL CALLBACK FindPreview(HWND child, LPARAM found) {
    const std::wstring text = TextOf(child);
    if (text != L"Preview" && text != L"Too large to preview")
        return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

// How long the window takes to answer a message, in milliseconds.
double AnswerMs(HWND window) {
    const double start = Now();
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
    return (Now() - start) * 1000;
}

struct PreviewSample {
    double paintMs = -1, previewMs = -1, peakMiB = 0, slowestAnswerMs = 0;
};

// One start of the program, the picture's path typed into its file box once it has painted, followed
// until the preview shows; then it is closed.
PreviewSample MeasurePreview(const std::wstring& program, const std::wstring& picture) {
    PreviewSample sample;
    HWND main = nullptr, fileBox = nullptr;
    sample.paintMs = Measure(program, &main).paintMs;
    if (sample.paintMs < 0 || !main)
        return {};
    DWORD id = 0;
    ::GetWindowThreadProcessId(main, &id);
    const UniqueKernelHandle process(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | SYNCHRONIZE, FALSE, id));
    ::EnumChildWindows(main, FindFileBox, reinterpret_cast<LPARAM>(&fileBox));
    const double start = Now();
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(fileBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(picture.c_str()), SMTO_NORMAL, 10000, &result);
    sample.slowestAnswerMs = (Now() - start) * 1000;
    for (HWND shown = nullptr; !shown && Now() - start < 120;) {
        PROCESS_MEMORY_COUNTERS_EX counters = {};
        counters.cb = sizeof(counters);
        if (::GetProcessMemoryInfo(process.Get(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters)))
            sample.peakMiB = std::max({sample.peakMiB, counters.PrivateUsage / 1048576.0, counters.PagefileUsage / 1048576.0,
                                       counters.PeakPagefileUsage / 1048576.0});
        sample.slowestAnswerMs = std::max(sample.slowestAnswerMs, AnswerMs(main));
        ::EnumChildWindows(main, FindPreview, reinterpret_cast<LPARAM>(&shown));
        if (shown)
            sample.previewMs = (Now() - start) * 1000;
        ::Sleep(10);
    }
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(process.Get(), 10000) != WAIT_OBJECT_0)
        ::TerminateProcess(process.Get(), 1);
    return sample;
}

int BenchPreview(const std::wstring& program, const std::vector<std::wstring>& pictures, int runs) {
    for (const std::wstring& picture : pictures) {
        std::vector<double> paint, preview, peak, answer;
        // One unmeasured run first, so that the file is in the cache for all of them.
        for (int run = -1; run < runs; ++run) {
            ::Sleep(200);
            const PreviewSample s = MeasurePreview(program, picture);
            if (s.previewMs < 0) {
                std::wprintf(L"preview: %ls showed no preview\n", FileName(picture).c_str());
                return 1;
            }
            if (run >= 0) {
                paint.push_back(s.paintMs);
                preview.push_back(s.previewMs);
                peak.push_back(s.peakMiB);
                answer.push_back(s.slowestAnswerMs);
            }
        }
        const double slowest = *std::max_element(answer.begin(), answer.end());
        const double mostMemory = *std::max_element(peak.begin(), peak.end());
        std::wprintf(L"preview: %ls shown %.0f ms after its path (first paint %.1f ms); peak private memory %.1f MB "
                     L"(goal < 300) %ls; slowest answer of the window %.1f ms (goal <= 300) %ls\n",
                     FileName(picture).c_str(), Median(preview), Median(paint), mostMemory,
                     mostMemory < 300 ? L"ok" : L"MISSED", slowest, slowest <= 300 ? L"ok" : L"MISSED");
    }
    std::wprintf(L"preview: medians of %d runs; memory and answers the worst of them\n", runs);
    return 0;
}

BOOL CALLBACK FindApply(HWND child, LPARAM found) {
    if (TextOf(child) != L"Apply")
        return TRUE;
    *reinterpret_cast<HWND*>(found) = child;
    return FALSE;
}

// The message box the program shows at the end of an install, or null.
HWND OutcomeBox(DWORD processId) {
    for (HWND w = ::FindWindowExW(nullptr, nullptr, L"#32770", nullptr); w; w = ::FindWindowExW(nullptr, w, L"#32770", nullptr)) {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(w, &owner);
        if (owner == processId && ::IsWindowVisible(w))
            return w;
    }
    return nullptr;
}

BOOL CALLBACK FindLongestText(HWND child, LPARAM found) {
    std::wstring& longest = *reinterpret_cast<std::wstring*>(found);
    if (const std::wstring text = TextOf(child); text.size() > longest.size())
        longest = text;
    return TRUE;
}

struct ApplySample {
    double installMs = -1, slowestAnswerMs = 0;
    std::wstring outcome;
};

// One start of the program, Apply pressed on the picture, and its window asked every 10 ms until the
// install's outcome shows; then it is closed.
ApplySample MeasureApply(const std::wstring& program, const std::wstring& picture) {
    ApplySample sample;
    HWND main = nullptr, fileBox = nullptr, apply = nullptr;
    if (Measure(program, &main).paintMs < 0 || !main)
        return {};
    DWORD id = 0;
    ::GetWindowThreadProcessId(main, &id);
    const UniqueKernelHandle process(::OpenProcess(SYNCHRONIZE, FALSE, id));
    ::EnumChildWindows(main, FindFileBox, reinterpret_cast<LPARAM>(&fileBox));
    ::EnumChildWindows(main, FindApply, reinterpret_cast<LPARAM>(&apply));
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(fileBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(picture.c_str()), SMTO_NORMAL, 10000, &result);
    const double start = Now();
    ::PostMessageW(apply, BM_CLICK, 0, 0);
    HWND box = nullptr;
    while (!box && Now() - start < 300) {
        sample.slowestAnswerMs = std::max(sample.slowestAnswerMs, AnswerMs(main));
        if ((box = OutcomeBox(id)) != nullptr)
            sample.installMs = (Now() - start) * 1000;
        ::Sleep(10);
    }
    if (box) {
        ::EnumChildWindows(box, FindLongestText, reinterpret_cast<LPARAM>(&sample.outcome));
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    ::Sleep(200);
    ::PostMessageW(main, WM_CLOSE, 0, 0);
    if (::WaitForSingleObject(process.Get(), 10000) != WAIT_OBJECT_0)
        ::TerminateProcess(process.Get(), 1);
    return sample;
}

int BenchApply(const std::wstring& program, const std::wstring& picture, int runs) {
    std::vector<double> install;
    double slowest = 0;
    std::wstring outcome;
    for (int run = 0; run < runs; ++run) {
        ::Sleep(200);
        const ApplySample s = MeasureApply(program, picture);
        if (s.installMs < 0) {
            std::wprintf(L"apply: %ls showed no outcome\n", FileName(picture).c_str());
            return 1;
        }
        install.push_back(s.installMs);
        slowest = std::max(slowest, s.slowestAnswerMs);
        outcome = s.outcome;
    }
    std::wprintf(L"apply: %ls: \"%ls\" after %.1f s; slowest answer of the window meanwhile %.1f ms (goal <= 300) %ls\n",
                 FileName(picture).c_str(), outcome.c_str(), Median(install) / 1000, slowest,
                 slowest <= 300 ? L"ok" : L"MISSED");
    std::wprintf(L"apply: median of %d runs; the answer the worst of them\n", runs);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 3 && std::wstring(argv[1]) == L"--dpi")
        return BenchDpi(argv[2], argc > 3 ? std::max(1, _wtoi(argv[3])) : 5);
    if (argc >= 5 && std::wstring(argv[1]) == L"--preview")
        return BenchPreview(argv[2], std::vector<std::wstring>(argv + 4, argv + argc), std::max(1, _wtoi(argv[3])));
    if (argc >= 4 && std::wstring(argv[1]) == L"--apply")
        return BenchApply(argv[2], argv[3], argc > 4 ? std::max(1, _wtoi(argv[4])) : 3);
    if (argc >= 4 && std::wstring(argv[1]) == L"--installed")
        return BenchLogonState(argv[3], argv[2], argc > 4 ? std::max(1, _wtoi(argv[4])) : 5);
    if (argc < 5) {
        std::fwprintf(stderr, L"usage: BenchStartup program empty-yardstick controls-yardstick runs\n"
                              L"       BenchStartup --installed picture.jpg program [runs]\n"
                              L"       BenchStartup --dpi program [runs]\n"
                              L"       BenchStartup --preview program runs picture...\n"
                              L"       BenchStartup --apply program picture [runs]\n");
        return 2;
    }
    const std::wstring programs[3] = {argv[1], argv[2], argv[3]};
    const int runs = std::max(1, _wtoi(argv[4]));
    std::vector<double> paint[3], memory[3];
    // One unmeasured start of each first, so that all find the same warm caches. The order turns
    // every run, so that no program always starts right after the same other one has ended.
    for (int run = -1; run < runs; ++run) {
        for (int k = 0; k < 3; ++k) {
            const int i = (run + 3 + k) % 3;
            ::Sleep(200); // let the last program's exit settle
            const Sample s = Measure(programs[i]);
            if (s.paintMs < 0 || s.privateKiB < 0)
                return 1;
            if (run >= 0) {
                paint[i].push_back(s.paintMs);
                memory[i].push_back(s.privateKiB);
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        const auto [fastest, slowest] = std::minmax_element(paint[i].begin(), paint[i].end());
        std::wprintf(L"start-up: %ls first paint %.1f ms (%.1f to %.1f), private memory %.0f KiB\n",
                     FileName(programs[i]).c_str(), Median(paint[i]), *fastest, *slowest, Median(memory[i]));
    }
    const struct {
        const wchar_t* against;
        double paintGoal, memoryGoal;
    } yardsticks[2] = {{L"the empty window", 1.2, 1.5}, {L"the window with the same controls", 1.1, 1.15}};
    for (int y = 0; y < 2; ++y) {
        const double paintRatio = Median(paint[0]) / Median(paint[y + 1]);
        const double memoryRatio = Median(memory[0]) / Median(memory[y + 1]);
        std::wprintf(L"start-up: against %ls: first paint ratio %.3f (goal <= %.2f) %ls, private memory ratio %.3f "
                     L"(goal <= %.2f) %ls\n",
                     yardsticks[y].against, paintRatio, yardsticks[y].paintGoal,
                     paintRatio <= yardsticks[y].paintGoal ? L"ok" : L"MISSED", memoryRatio, yardsticks[y].memoryGoal,
                     memoryRatio <= yardsticks[y].memoryGoal ? L"ok" : L"MISSED");
    }
    std::wprintf(L"start-up: medians of %d runs, ranges in brackets\n", runs);
    return 0;
}
