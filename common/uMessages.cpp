/*
 * Pumps window messages, either once through the queue or for as long as a wait lasts. The quit
 * state and the wait depth are plain globals shared by both routines, without locking, so one
 * thread is expected to use them. A quit taken from the queue during a wait is held back until the
 * outermost wait returns, then posted for the main loop.
 */
#include "common/uMessages.h"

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
            // Outside a wait the quit goes straight back. Inside one, reposting would wake the
            // wait again at once, over and over.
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

bool WaitProcessingMessages(HANDLE object, DWORD milliseconds) {
    ++waitDepth;
    const DWORD start = ::GetTickCount();
    bool signalled = false;
    for (;;) {
        DWORD remaining = INFINITE;
        if (milliseconds != INFINITE) {
            // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 is 32
            // ms. Recomputing the rest each round keeps messages from extending the limit.
            const DWORD elapsed = ::GetTickCount() - start;
            if (elapsed >= milliseconds)
                break;
            remaining = milliseconds - elapsed;
        }
        // Once the program is quitting, stop dispatching and just let the work end.
        const DWORD r = quitPending ? ::WaitForSingleObject(object, remaining)
                                    : ::MsgWaitForMultipleObjectsEx(1, &object, remaining, QS_ALLINPUT,
                                                                    MWMO_INPUTAVAILABLE);
        if (r == WAIT_OBJECT_0) {
            signalled = true;
            break;
        }
        if (r != WAIT_OBJECT_0 + 1)
            break; // timed out or failed
        ProcessMessages();
    }
    // A dispatched handler may itself wait, so only the outermost level reposts the quit.
    if (--waitDepth == 0 && quitPending) {
        quitPending = false;
        ::PostQuitMessage(quitCode);
    }
    return signalled;
}
