// A picture's size in pixels, read from its file's header without decoding it, and the largest picture
// the program decodes or converts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

// A picture file's first bytes, where its header is: a JPEG's frame header and orientation tag follow its
// metadata, which a camera keeps well within them. Empty when it cannot be read.
std::vector<unsigned char> PictureFileStart(const std::wstring& path);

// The picture formats the program reads, known by their first bytes, whatever the file's name says.
enum class PictureFormat { Unknown, Jpeg, Png, Gif, Bmp, Tiff, WebP, Heic };
PictureFormat PictureFormatOf(std::span<const unsigned char> start);
// The formats, as said to the user.
std::wstring ReadableFormats();

// Width and height of a picture file of a known format, as stored; {0, 0} when the header tells none
// (another format, no picture at all, or a header past the file's first bytes).
std::pair<int, int> PictureSize(const std::wstring& path);
// The same, from the file's first bytes (or all of them). Nothing past them is ever read.
std::pair<int, int> PictureSizeOf(std::span<const unsigned char> start);
bool IsJpeg(std::span<const unsigned char> start);

// The orientation tag of a JPEG's EXIF data (1 to 8; 1, upright, when there is none), which says how the
// stored picture is to be turned and mirrored to be seen as taken: 5 to 8 turn it a quarter.
int ExifOrientation(std::span<const unsigned char> start);

// The largest picture converted or previewed, in pixels and on its longest side. A 100-megapixel photo
// converts in well under a minute; the converter's cache for a picture of this size still fits its disk
// limit.
inline constexpr int64_t MaxConvertedPixels = 250000000;
inline constexpr int MaxConvertedSide = 65000;
bool TooLargeToConvert(int64_t width, int64_t height);
