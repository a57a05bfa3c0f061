/*
 * Reads the screen's dpi at the first call; without a usable answer, takes 96.
 */
#include "ui/Dpi.h"

#include "common/Handles.h"

int SystemDpi() {
    static const int dpi = [] {
        const WindowDc screen(nullptr);
        const int told = screen.Get() ? ::GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
        return told > 0 ? told : 96;
    }();
    return dpi;
}
