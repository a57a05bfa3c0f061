#include "common/uMessages.h"

namespace {

bool quitPending = false;
int quitCode = 0;
int waitDepth = 0;

// Translates and dispatches one message the way the main loop does, dialog keys included.
void Dispatch(MSG& msg) {
    // Enter presses the focused button, wherever it stands; the dialog manager only finds the
    // default button among a window's own children.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && msg.hwnd &&
        (::SendMessageW(msg.hwnd, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        ::SendMessageW(msg.hwnd, BM_CLICK, 0, 0);
        return;
    }
    const HWND root = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (root && ::IsDialogMessageW(root, &msg))
        return;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
}

} // namespace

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

bool WaitProcessingMessages(HANDLE object, DWORD milliseconds) {
    ++waitDepth;
    const DWORD start = ::GetTickCount();
    bool signalled = false;
    for (;;) {
        DWORD remaining = INFINITE;
        if (milliseconds != INFINITE) {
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
    if (--waitDepth == 0 && quitPending) {
        quitPending = false;
        ::PostQuitMessage(quitCode);
    }
    return signalled;
}
