// The primary screen's size, as the logon screen fills it.
#pragma once

#include <windows.h>

// The primary screen in its real pixels, whatever the program's dpi awareness: Windows scales the
// metrics down for a program it thinks is not dpi-aware, but never the display mode.
SIZE PrimaryScreenPixels();

// The size a display mode tells (as EnumDisplaySettings gives it, nullptr when it gave none), or the
// metrics' size when the mode tells no usable one.
SIZE ScreenPixelsFromMode(const DEVMODEW* mode, SIZE metrics);
