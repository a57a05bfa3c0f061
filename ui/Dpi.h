// Windows are described in pixels at 96 dpi and laid out at the system's dpi, which the program
// declares it handles: Windows then neither blurs it nor tells it a scaled-down screen.
#pragma once

#include <windows.h>

// The system's dpi (LOGPIXELSY of the screen), read once: it changes only with a new logon.
int SystemDpi();

// A length of a 96-dpi description at the system's dpi.
inline int Scaled(int designed) { return ::MulDiv(designed, SystemDpi(), 96); }
