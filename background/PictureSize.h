// A picture's size in pixels, read from its file's header without decoding it.
#pragma once

#include <string>
#include <utility>

// Width and height of a JPEG, PNG, GIF or BMP file; {0, 0} when the header tells none (another format,
// or no picture at all).
std::pair<int, int> PictureSize(const std::wstring& path);
