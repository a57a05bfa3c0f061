/*
 * Drains the calling thread's message queue without blocking, offering each message except WM_QUIT
 * to one process-wide hook before the usual translation and dispatch.
 */
#include "common/MessageLoop.h"

namespace {

MessageHook hook = nullptr;

} // namespace

void SetMessageHook(MessageHook messageHook) { hook = messageHook; }

bool ProcessMessages() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (hook && hook(msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    return true;
}
