// Keeping the UI thread's windows alive while it waits for something else.
#pragma once

#include <windows.h>

#include <initializer_list>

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
// Waits until one of the objects is signalled (a mutex left by an owner that ended counts) or the time
// is up, dispatching window messages meanwhile. Empty handles are never signalled. The object's place
// in the list, or -1 when the time was up.
int WaitProcessingMessages(std::initializer_list<HANDLE> objects, DWORD milliseconds = INFINITE);
