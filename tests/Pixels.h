// Pictures as the tests look at them: decoded by the system's codecs, one pixel at a time.
#pragma once

#include "ui/Picture.h"

#include <windows.h>

#include <cstdlib>
#include <string>

// A decoded picture's size and the colour of one of its pixels, as 0xRRGGBB.
struct Decoded {
    SIZE size{};
    COLORREF pixel = 0;
};

// The picture file decoded to fit the box (stretched to `proportions` when given), and its pixel `at`.
// The thread must have COM.
inline Decoded Decode(const std::wstring& path, SIZE box, SIZE proportions, POINT at) {
    const UniqueBitmap bitmap = DecodePicture(path, box, proportions);
    if (!bitmap)
        return {};
    DIBSECTION dib = {};
    ::GetObjectW(bitmap.Get(), sizeof(dib), &dib);
    const SIZE size = {dib.dsBm.bmWidth, dib.dsBm.bmHeight};
    const auto* row = static_cast<const BYTE*>(dib.dsBm.bmBits) + static_cast<ptrdiff_t>(at.y) * dib.dsBm.bmWidthBytes;
    const BYTE* p = row + at.x * 4;
    return {size, static_cast<COLORREF>(p[2] << 16 | p[1] << 8 | p[0])};
}

// Colours as 0xRRGGBB, each channel within 40 of the other's.
inline bool Near(COLORREF a, COLORREF b) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 40)
            return false;
    return true;
}
