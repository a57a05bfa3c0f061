// The program's message loops: the main one and each modal form's dispatch alike.
#pragma once

#include <windows.h>

// Sees each message before it is translated and dispatched, and returns true when it has handled it:
// how a window layer adds its keyboard rules to every loop of the program.
using MessageHook = bool (*)(MSG& message);
void SetMessageHook(MessageHook hook);

// Dispatches the window messages waiting in this thread's queue. False once WM_QUIT has come: it is
// posted again, so that each loop it passes through, a modal form's and then the main one, ends.
bool ProcessMessages();
