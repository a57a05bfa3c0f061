// Work on a thread of its own, stopped by its cancel token, whose typed result is posted to a window;
// the answer of work started again or cancelled since never reaches the window.
#pragma once

#include "common/Handles.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Waits, dispatching no window messages, until one of the objects is signalled (a mutex left by an
// owner that ended counts) or the time is up. Empty handles are never signalled. The object's place in
// the list, or -1 when the time was up or the wait failed.
int WaitForAny(std::initializer_list<HANDLE> objects, DWORD milliseconds = INFINITE);

// A cancel signal: one event, shared by every copy of the token, set once and never reset. Work that
// loops polls it; work that waits waits on its event beside what it waits for.
class CancelToken {
public:
    // A new event, not set; empty (never cancelled) when none could be made.
    CancelToken();
    void Cancel() const;
    bool Cancelled() const;
    // For waits, and for the services that take a cancel event.
    HANDLE Event() const { return event_->Get(); }
    explicit operator bool() const { return Event() != nullptr; }

private:
    std::shared_ptr<const UniqueKernelHandle> event_;
};

template <typename Result>
class Job;

// Work without a result of its own, and what every job does: the thread, its token, whether its answer
// is still awaited.
template <>
class Job<void> {
public:
    // patience: how long the destructor waits for the work it has cancelled; work still running then
    // (stuck in a system call) is left to end with the process, writing only into what it shares with
    // no one else.
    explicit Job(DWORD patience = INFINITE) : patience_(patience) {}
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    // Runs work(token) on a new thread; once it returns, `message` is posted to `window` (when one is
    // given) with `wParam`, and with lParam telling this run from the others. Work of this job that runs
    // still is cancelled and left to end on its own: the window never has its answer. False when no
    // thread could be made: nothing runs and nothing is posted.
    bool Start(std::function<void(const CancelToken&)> work, HWND window = nullptr, UINT message = 0,
               WPARAM wParam = 0);
    // Sets the token of the work that runs; its answer is no longer awaited.
    void Cancel();
    // Whether work was started whose answer has not been taken, nor cancelled.
    bool Awaited() const { return awaited_; }
    // True once the latest work has ended, or when there is none; waits up to `milliseconds` for it.
    bool Wait(DWORD milliseconds = INFINITE) const;
    // The latest work's thread, for a wait beside other objects; empty when none was started.
    HANDLE Thread() const { return thread_.Get(); }
    // The latest work's token (a new one, never set, before any).
    CancelToken Token() const { return run_ ? run_->token : CancelToken(); }

    // Where every job's thread starts.
    static DWORD WINAPI Main(LPVOID parameter);

protected:
    // True, once, when the awaited work has ended and `posted` is the lParam of its message (or no
    // message is asked about); from then on it is not awaited.
    bool TakeAnswer(std::optional<LPARAM> posted);

private:
    // What the thread shares with the job; the last of the two to let go deletes it.
    struct Run {
        std::function<void(const CancelToken&)> work;
        CancelToken token;
        HWND window = nullptr;
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM number = 0;
        std::atomic<bool> ended{false};
    };
    DWORD patience_;
    LPARAM started_ = 0; // runs so far: the latest one's number
    bool awaited_ = false;
    std::shared_ptr<Run> run_;
    UniqueKernelHandle thread_;
    std::vector<UniqueKernelHandle> earlier_; // threads of cancelled work that may not have ended
};

// Work that returns a Result (default-constructible: what work that fails for want of memory answers).
// The window calls TakeResult with the lParam of the posted message: it has the result of the latest
// work only, and only once.
template <typename Result>
class Job : public Job<void> {
public:
    using Job<void>::Job;

    bool Start(std::function<Result(const CancelToken&)> work, HWND window = nullptr, UINT message = 0,
               WPARAM wParam = 0) {
        // Each run writes into a place of its own: work left behind never writes into a later one's.
        auto result = std::make_shared<std::optional<Result>>();
        result_ = result;
        return Job<void>::Start([result, work = std::move(work)](const CancelToken& cancel) { *result = work(cancel); },
                                window, message, wParam);
    }
    // The result the posted message announces; nothing when another run has been started since, the run
    // was cancelled, or its result was taken.
    std::optional<Result> TakeResult(LPARAM posted) { return Take(posted); }
    // For a waiter without a window: the latest work's result once it has ended.
    std::optional<Result> TakeResult() { return Take(std::nullopt); }

private:
    std::optional<Result> Take(std::optional<LPARAM> posted) {
        if (!TakeAnswer(posted))
            return std::nullopt;
        return result_->has_value() ? std::move(**result_) : Result{};
    }

    std::shared_ptr<std::optional<Result>> result_;
};
