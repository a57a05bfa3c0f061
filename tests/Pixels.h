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
    const UniqueBitmap bitmap = DecodePicture(path, box, proportions).bitmap;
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

// A picture file decoded whole at the given size (its own, for a true look), to look at many of its
// pixels as 0xRRGGBB. Empty when it cannot be decoded. The thread must have COM.
class PixelsOf {
public:
    PixelsOf(const std::wstring& path, SIZE size) : bitmap_(DecodePicture(path, size).bitmap) {
        if (bitmap_)
            ::GetObjectW(bitmap_.Get(), sizeof(dib_), &dib_);
    }
    explicit operator bool() const { return static_cast<bool>(bitmap_); }
    SIZE Size() const { return {dib_.dsBm.bmWidth, dib_.dsBm.bmHeight}; }
    COLORREF At(int x, int y) const {
        const BYTE* p = static_cast<const BYTE*>(dib_.dsBm.bmBits) + static_cast<ptrdiff_t>(y) * dib_.dsBm.bmWidthBytes +
                        x * 4;
        return static_cast<COLORREF>(p[2] << 16 | p[1] << 8 | p[0]);
    }
    // How many pixels of the row y, and of the column x, are near the colour.
    int CountInRow(int y, COLORREF colour) const {
        int n = 0;
        for (int x = 0; x < Size().cx; ++x)
            n += Near(At(x, y), colour);
        return n;
    }
    int CountInColumn(int x, COLORREF colour) const {
        int n = 0;
        for (int y = 0; y < Size().cy; ++y)
            n += Near(At(x, y), colour);
        return n;
    }

private:
    UniqueBitmap bitmap_;
    DIBSECTION dib_ = {};
};
