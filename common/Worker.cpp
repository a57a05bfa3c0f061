/*
 * Runs a function on its own thread and waits for threads and events. Start puts the work and its
 * cancel event in a Shared block that Worker and thread own together, so the block outlives
 * whichever ends first. Cancel only sets the event; the work has to watch it and return.
 */
#include "common/Worker.h"

int WaitForAny(std::initializer_list<HANDLE> objects, DWORD milliseconds) {
    // Empty places are left out of the wait, but keep their numbers.
    HANDLE handles[MAXIMUM_WAIT_OBJECTS];
    int numbers[MAXIMUM_WAIT_OBJECTS];
    DWORD count = 0;
    int number = 0;
    for (HANDLE object : objects) {
        if (object && count < MAXIMUM_WAIT_OBJECTS) {
            handles[count] = object;
            // For {null, A, B} the numbers are 1 and 2, so a signal from B, second in the wait,
            // returns 2.
            numbers[count++] = number;
        }
        ++number;
    }
    // WaitForMultipleObjects refuses an empty list, so the time is slept through instead.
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

Worker::~Worker() {
    Cancel();
    Wait(patience_);
}

DWORD WINAPI Worker::Main(LPVOID parameter) {
    const std::unique_ptr<std::shared_ptr<Shared>> owned(static_cast<std::shared_ptr<Shared>*>(parameter));
    Shared& shared = **owned;
    try {
        shared.work(shared.cancel.Get());
    } catch (...) {
        // Out of memory: the work ends with what it has.
    }
    if (shared.window)
        ::PostMessageW(shared.window, shared.message, shared.wParam, 0);
    return 0;
}

bool Worker::Start(std::function<void(HANDLE cancel)> work, HWND window, UINT message, WPARAM wParam) {
    // Waits without cancelling, so Start blocks until earlier work returns by itself.
    Wait();
    thread_.Reset();
    UniqueKernelHandle cancel(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    shared_ = std::make_shared<Shared>(Shared{std::move(work), std::move(cancel), window, message, wParam});
    if (!shared_->cancel)
        return false;
    auto parameter = std::make_unique<std::shared_ptr<Shared>>(shared_);
    thread_.Reset(::CreateThread(nullptr, 0, Main, parameter.get(), 0, nullptr));
    if (!thread_)
        return false;
    // Released only once the thread exists, since Main then deletes it; after a failed
    // CreateThread the unique_ptr still does.
    parameter.release(); // the thread owns it now
    return true;
}

void Worker::Cancel() const {
    if (shared_ && shared_->cancel)
        ::SetEvent(shared_->cancel.Get());
}

bool Worker::Wait(DWORD milliseconds) const {
    return !thread_ || ::WaitForSingleObject(thread_.Get(), milliseconds) == WAIT_OBJECT_0;
}

HANDLE Worker::CancelEvent() const { return shared_ ? shared_->cancel.Get() : nullptr; }
