// Keeping the UI thread's windows alive while it waits for something else.
#pragma once

#include <windows.h>

// Sees each message before it is translated and dispatched, and returns true when it has handled it:
// how a window layer adds its keyboard rules to every loop and wait of the program.
using MessageHook = bool (*)(MSG& message);
void SetMessageHook(MessageHook hook);

// Dispatches the window messages waiting in this thread's queue. A WM_QUIT met here is kept and
// posted again once the outermost wait has ended; until then returns false.
bool ProcessMessages();

// Waits until the object is signalled or the time is up, dispatching window messages meanwhile.
// Sleeps between messages, so waiting costs no CPU. True when the object was signalled.
bool WaitProcessingMessages(HANDLE object, DWORD milliseconds = INFINITE);
