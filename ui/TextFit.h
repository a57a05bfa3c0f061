// Text laid out in lines no wider than a control's room, so that nothing runs off a window's edge.
#pragma once

#include <windows.h>

#include <string>

struct FittedText {
    std::wstring text; // with a line break where a line had to end
    bool shortened = false; // some of it gave way to an ellipsis: the whole text belongs in a tooltip
};

// Breaks each line of the text where it would grow wider than `width` in the font selected into the
// device context: at a space, which stays at the line's end, after a kana or ideograph (unless a closing
// mark follows), or, in a word too long for a line (a path), after a backslash or slash. A piece still too long keeps its start and its end around an ellipsis.
// Link markup (<a ...> and </a>) takes no room and is never broken. Removing the breaks after a space,
// a kana, an ideograph, a closing mark or a separator gives the text back as it was, unless it was shortened.
FittedText FitToWidth(HDC dc, const std::wstring& text, int width);

// The text as it shows: the link markup taken out.
std::wstring WithoutMarkup(const std::wstring& text);
