// CPU time this process uses while an update check waits out its limit on an endpoint that never
// answers, against a naive wait that yields and looks again in a loop. The waiting thread has a window
// with a timer, as the program's has.
#include "tests/LoopbackServer.h"

#include "common/Handles.h"
#include "update/UpdateCheck.h"

#include <cstdio>
#include <memory>

namespace {

double Seconds(const FILETIME& t) {
    return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
}

// User and kernel time of all threads of this process, in seconds.
double CpuSeconds() {
    FILETIME created, exited, kernel, user;
    ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
    return Seconds(kernel) + Seconds(user);
}

double WallSeconds() {
    LARGE_INTEGER counter, frequency;
    ::QueryPerformanceCounter(&counter);
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// CPU time of the call as a percentage of its wall time.
template <typename F>
double CpuPercent(F&& call, double& wall) {
    const double cpu0 = CpuSeconds(), wall0 = WallSeconds();
    call();
    wall = WallSeconds() - wall0;
    return 100.0 * (CpuSeconds() - cpu0) / wall;
}

void DispatchWaiting() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// What a naive implementation does: yield, dispatch messages and look again until the worker ends
// or eight seconds have passed.
void SpinningWait(const std::wstring& url) {
    Job<UpdateCheckResult> worker(0);
    StartUpdateCheck(worker, url, L"1.0.0.0");
    const DWORD start = ::GetTickCount();
    while (!worker.Wait(0) && (::GetTickCount() - start) / 1000 < 8) {
        ::Sleep(0);
        DispatchWaiting();
    }
}

// This thread with nothing to do but its window's messages.
void IdleFor(DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    for (DWORD elapsed = 0; elapsed < milliseconds; elapsed = ::GetTickCount() - start) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT);
        DispatchWaiting();
    }
}

} // namespace

int wmain() {
    LoopbackServer server;
    server.Serve("/silent", Silent());
    // A window on the waiting thread, as the program has one, with a timer giving it something to do.
    HWND window = ::CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ::SetTimer(window, 1, 100, nullptr);

    double wall = 0;
    UpdateCheckResult result{UpdateCheckOutcome::UpToDate, L"?"};
    const double waiting = CpuPercent([&] { result = CheckForUpdates(server.Url(L"/silent"), L"1.0.0.0"); }, wall);
    std::wprintf(L"update wait: CPU %.2f %% of a %.1f s wait on a silent endpoint (goal < 2 %%) %ls\n", waiting, wall,
                 waiting < 2.0 && result.outcome == UpdateCheckOutcome::Unreachable ? L"ok" : L"MISSED"); // no answer
    const double spinning = CpuPercent([&] { SpinningWait(server.Url(L"/silent")); }, wall);
    std::wprintf(L"update wait: a spinning wait uses %.1f %% of its %.1f s, for contrast\n", spinning, wall);
    // What the loopback server and the timer cost on their own.
    const double idle = CpuPercent([] { IdleFor(8000); }, wall);
    std::wprintf(L"update wait: this program idle for %.1f s uses %.2f %%\n", wall, idle);

    ::KillTimer(window, 1);
    ::DestroyWindow(window);
    return 0;
}
