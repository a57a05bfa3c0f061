#include "common/MessageLoop.h"

namespace {

bool quitPending = false;
int quitCode = 0;
int waitDepth = 0;

MessageHook hook = nullptr;

// Translates and dispatches one message the way every loop of the program does.
void Dispatch(MSG& msg) {
    if (hook && hook(msg))
        return;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

} // namespace

void SetMessageHook(MessageHook messageHook) { hook = messageHook; }

bool ProcessMessages() {
    if (quitPending)
        return false;
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quitPending = true;
            quitCode = static_cast<int>(msg.wParam);
            if (waitDepth == 0) {
                quitPending = false;
                ::PostQuitMessage(quitCode);
            }
            return false;
        }
        Dispatch(msg);
    }
    return true;
}

int WaitProcessingMessages(std::initializer_list<HANDLE> objects, DWORD milliseconds) {
    // Empty places are left out of the wait, but keep their numbers.
    HANDLE handles[MAXIMUM_WAIT_OBJECTS - 1];
    int numbers[MAXIMUM_WAIT_OBJECTS - 1];
    DWORD count = 0;
    int number = 0;
    for (HANDLE object : objects) {
        if (object && count < MAXIMUM_WAIT_OBJECTS - 1) {
            handles[count] = object;
            numbers[count++] = number;
        }
        ++number;
    }
    ++waitDepth;
    const DWORD start = ::GetTickCount();
    int signalled = -1;
    for (;;) {
        DWORD remaining = INFINITE;
        if (milliseconds != INFINITE) {
            const DWORD elapsed = ::GetTickCount() - start;
            if (elapsed >= milliseconds)
                break;
            remaining = milliseconds - elapsed;
        }
        // Once the program is quitting, stop dispatching and just let the work end.
        const DWORD r = quitPending ? ::WaitForMultipleObjects(count, handles, FALSE, remaining)
                                    : ::MsgWaitForMultipleObjectsEx(count, handles, remaining, QS_ALLINPUT,
                                                                    MWMO_INPUTAVAILABLE);
        // A mutex whose owner ended without releasing it is ours all the same.
        if (r < WAIT_OBJECT_0 + count || (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + count)) {
            signalled = numbers[r < WAIT_OBJECT_0 + count ? r - WAIT_OBJECT_0 : r - WAIT_ABANDONED_0];
            break;
        }
        if (r != WAIT_OBJECT_0 + count)
            break; // timed out or failed
        ProcessMessages();
    }
    if (--waitDepth == 0 && quitPending) {
        quitPending = false;
        ::PostQuitMessage(quitCode);
    }
    return signalled;
}

bool WaitProcessingMessages(HANDLE object, DWORD milliseconds) {
    return WaitProcessingMessages({object}, milliseconds) == 0;
}
