/*
 * Takes the primary screen's size from the current display mode, or from the system metrics when
 * the mode gives none.
 */
#include "common/Screen.h"

SIZE ScreenPixelsFromMode(const DEVMODEW* mode, SIZE metrics) {
    constexpr DWORD both = DM_PELSWIDTH | DM_PELSHEIGHT;
    // dmFields tells which members are filled in, so both bits must be set.
    if (!mode || (mode->dmFields & both) != both || mode->dmPelsWidth == 0 || mode->dmPelsHeight == 0)
        return metrics;
    return {static_cast<LONG>(mode->dmPelsWidth), static_cast<LONG>(mode->dmPelsHeight)};
}

SIZE PrimaryScreenPixels() {
    DEVMODEW mode = {};
    mode.dmSize = sizeof(mode);
    const bool told = ::EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    return ScreenPixelsFromMode(told ? &mode : nullptr,
                                {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)});
}
