// A picture's size in pixels, read from its file's header without decoding it, and the largest picture
// the program decodes or converts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A picture file's first bytes, where its header is: a JPEG's frame header and orientation tag follow its
// metadata, which a camera keeps well within them. Empty when it cannot be read.
std::vector<unsigned char> PictureFileStart(const std::wstring& path);

// Width and height of a JPEG, PNG, GIF or BMP file; {0, 0} when the header tells none (another format,
// or no picture at all).
std::pair<int, int> PictureSize(const std::wstring& path);
// The same, from the file's first bytes (or all of them).
std::pair<int, int> PictureSizeOf(const std::vector<unsigned char>& start);
bool IsJpeg(const std::vector<unsigned char>& start);

// What a picture file holds, by its first bytes, whatever its name says: the converter is told it.
enum class PictureFormat { Unknown, Jpeg, Png, Gif, Bmp, Tiff, WebP, Heic };
PictureFormat PictureFormatOf(const std::vector<unsigned char>& start);

// The orientation tag of a JPEG's EXIF data (1 to 8; 1, upright, when there is none), which says how the
// stored picture is to be turned and mirrored to be seen as taken: 5 to 8 turn it a quarter.
int ExifOrientation(const std::vector<unsigned char>& start);

// The largest picture converted or previewed, in pixels and on its longest side. A 100-megapixel photo
// converts in well under a minute; the converter's cache for a picture of this size still fits its disk
// limit.
inline constexpr int64_t MaxConvertedPixels = 250000000;
inline constexpr int MaxConvertedSide = 65000;
bool TooLargeToConvert(int64_t width, int64_t height);
