// Work on a thread of its own, told to stop by an event, that says it has ended by a message posted to
// a window or to whoever waits for it.
#pragma once

#include "common/Handles.h"

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <memory>

// Waits, dispatching no window messages, until one of the objects is signalled (a mutex left by an
// owner that ended counts) or the time is up. Empty handles are never signalled. The object's place in
// the list, or -1 when the time was up or the wait failed.
int WaitForAny(std::initializer_list<HANDLE> objects, DWORD milliseconds = INFINITE);

class Worker {
public:
    // patience: how long the destructor waits for work it has cancelled; work still running then (stuck
    // in a system call) is left to end with the process, into the state it shares with no one else.
    explicit Worker(DWORD patience = INFINITE) : patience_(patience) {}
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Runs work(cancel) on a new thread, after any earlier work of this worker has ended; once it
    // returns, `message` is posted to `window` (when one is given) with `wParam`. False when no thread
    // could be made: nothing runs and nothing is posted.
    bool Start(std::function<void(HANDLE cancel)> work, HWND window = nullptr, UINT message = 0, WPARAM wParam = 0);
    // Sets the cancel event of the work that runs.
    void Cancel() const;
    // True once the work has ended, or when there is none; waits up to `milliseconds` for it.
    bool Wait(DWORD milliseconds = INFINITE) const;
    // The thread, for a wait on it beside other objects; empty when no work was started.
    HANDLE Thread() const { return thread_.Get(); }
    HANDLE CancelEvent() const;

    // Where every worker's thread starts.
    static DWORD WINAPI Main(LPVOID parameter);

private:
    struct Shared {
        std::function<void(HANDLE)> work;
        UniqueKernelHandle cancel;
        HWND window;
        UINT message;
        WPARAM wParam;
    };
    DWORD patience_;
    std::shared_ptr<Shared> shared_;
    UniqueKernelHandle thread_;
};
