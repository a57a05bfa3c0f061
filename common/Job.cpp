#include "common/Job.h"

#include <algorithm>

int WaitForAny(std::initializer_list<HANDLE> objects, DWORD milliseconds) {
    // Empty places are left out of the wait, but keep their numbers.
    HANDLE handles[MAXIMUM_WAIT_OBJECTS];
    int numbers[MAXIMUM_WAIT_OBJECTS];
    DWORD count = 0;
    int number = 0;
    for (HANDLE object : objects) {
        if (object && count < MAXIMUM_WAIT_OBJECTS) {
            handles[count] = object;
            numbers[count++] = number;
        }
        ++number;
    }
    if (count == 0) {
        ::Sleep(milliseconds);
        return -1;
    }
    const DWORD r = ::WaitForMultipleObjects(count, handles, FALSE, milliseconds);
    if (r < WAIT_OBJECT_0 + count)
        return numbers[r - WAIT_OBJECT_0];
    if (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + count)
        return numbers[r - WAIT_ABANDONED_0];
    return -1;
}

CancelToken::CancelToken()
    : event_(std::make_shared<const UniqueKernelHandle>(::CreateEventW(nullptr, TRUE, FALSE, nullptr))) {}

void CancelToken::Cancel() const {
    if (*this)
        ::SetEvent(Event());
}

bool CancelToken::Cancelled() const { return *this && ::WaitForSingleObject(Event(), 0) == WAIT_OBJECT_0; }

Job<void>::~Job() {
    Cancel();
    if (thread_)
        earlier_.push_back(std::move(thread_));
    // One patience for all of them: earlier work was cancelled before this.
    const DWORD start = ::GetTickCount();
    for (const UniqueKernelHandle& thread : earlier_) {
        const DWORD waited = ::GetTickCount() - start;
        ::WaitForSingleObject(thread.Get(), patience_ == INFINITE ? INFINITE : patience_ - std::min(waited, patience_));
    }
}

DWORD WINAPI Job<void>::Main(LPVOID parameter) {
    const std::unique_ptr<std::shared_ptr<Run>> owned(static_cast<std::shared_ptr<Run>*>(parameter));
    Run& run = **owned;
    try {
        run.work(run.token);
    } catch (...) {
        // Out of memory: the work ends with what it has.
    }
    // Before the message: whoever has it reads what the work wrote.
    run.ended.store(true, std::memory_order_release);
    if (run.window)
        ::PostMessageW(run.window, run.message, run.wParam, run.number);
    return 0;
}

bool Job<void>::Start(std::function<void(const CancelToken&)> work, HWND window, UINT message, WPARAM wParam) {
    Cancel();
    if (thread_)
        earlier_.push_back(std::move(thread_));
    std::erase_if(earlier_, [](const UniqueKernelHandle& thread) {
        return ::WaitForSingleObject(thread.Get(), 0) == WAIT_OBJECT_0;
    });
    run_ = std::make_shared<Run>();
    run_->work = std::move(work);
    run_->window = window;
    run_->message = message;
    run_->wParam = wParam;
    run_->number = ++started_;
    if (!run_->token)
        return false;
    auto parameter = std::make_unique<std::shared_ptr<Run>>(run_);
    thread_.Reset(::CreateThread(nullptr, 0, Main, parameter.get(), 0, nullptr));
    if (!thread_)
        return false;
    parameter.release(); // the thread owns it now
    awaited_ = true;
    return true;
}

void Job<void>::Cancel() {
    if (run_)
        run_->token.Cancel();
    awaited_ = false;
}

bool Job<void>::Wait(DWORD milliseconds) const {
    return !thread_ || ::WaitForSingleObject(thread_.Get(), milliseconds) == WAIT_OBJECT_0;
}

bool Job<void>::TakeAnswer(std::optional<LPARAM> posted) {
    if (!awaited_ || !run_ || (posted && *posted != run_->number) || !run_->ended.load(std::memory_order_acquire))
        return false;
    awaited_ = false;
    return true;
}
