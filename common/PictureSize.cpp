#include "common/PictureSize.h"

#include "common/Handles.h"

#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <vector>

namespace {

uint32_t BigEndian16(const unsigned char* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); }
uint32_t BigEndian32(const unsigned char* p) { return BigEndian16(p) << 16 | BigEndian16(p + 2); }
uint32_t LittleEndian16(const unsigned char* p) { return static_cast<uint32_t>(p[1] << 8 | p[0]); }
uint32_t LittleEndian32(const unsigned char* p) { return LittleEndian16(p + 2) << 16 | LittleEndian16(p); }

std::pair<int, int> Pixels(uint32_t width, uint32_t height) {
    // A header that claims more than an int holds claims too much: as large as an int goes.
    const auto clamp = [](uint32_t n) { return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n); };
    return {clamp(width), clamp(height)};
}

std::pair<int, int> JpegPixels(const std::vector<unsigned char>& b) {
    for (size_t i = 2; i + 9 <= b.size() && b[i] == 0xFF;) {
        const unsigned marker = b[i + 1];
        // SOF0 to SOF15, without DHT (C4), JPG (C8) and DAC (CC): height, then width.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return Pixels(BigEndian16(&b[i + 7]), BigEndian16(&b[i + 5]));
        i += 2 + BigEndian16(&b[i + 2]);
    }
    return {0, 0};
}

} // namespace

std::vector<unsigned char> PictureFileStart(const std::wstring& path) {
    UniqueKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
    std::vector<unsigned char> b(256 * 1024);
    DWORD got = 0;
    if (!file || !::ReadFile(file.Get(), b.data(), static_cast<DWORD>(b.size()), &got, nullptr))
        got = 0;
    b.resize(got);
    return b;
}

std::pair<int, int> PictureSize(const std::wstring& path) { return PictureSizeOf(PictureFileStart(path)); }

bool IsJpeg(const std::vector<unsigned char>& start) {
    return start.size() >= 4 && start[0] == 0xFF && start[1] == 0xD8;
}

PictureFormat PictureFormatOf(const std::vector<unsigned char>& b) {
    const auto starts = [&](size_t at, const char* bytes, size_t n) {
        return b.size() >= at + n && std::memcmp(&b[at], bytes, n) == 0;
    };
    if (IsJpeg(b))
        return PictureFormat::Jpeg;
    if (starts(0, "\x89PNG\r\n\x1a\n", 8))
        return PictureFormat::Png;
    if (starts(0, "GIF87a", 6) || starts(0, "GIF89a", 6))
        return PictureFormat::Gif;
    if (starts(0, "BM", 2))
        return PictureFormat::Bmp;
    if (starts(0, "II*\0", 4) || starts(0, "MM\0*", 4))
        return PictureFormat::Tiff;
    if (starts(0, "RIFF", 4) && starts(8, "WEBP", 4))
        return PictureFormat::WebP;
    // An ISO media file whose major brand is one of HEIF's still-picture brands.
    if (starts(4, "ftyp", 4))
        for (const char* brand : {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"})
            if (starts(8, brand, 4))
                return PictureFormat::Heic;
    return PictureFormat::Unknown;
}

int ExifOrientation(const std::vector<unsigned char>& b) {
    const auto at16 = [&](size_t i, bool big) { return big ? BigEndian16(&b[i]) : LittleEndian16(&b[i]); };
    const auto at32 = [&](size_t i, bool big) { return big ? BigEndian32(&b[i]) : LittleEndian32(&b[i]); };
    if (!IsJpeg(b))
        return 1;
    for (size_t i = 2; i + 4 <= b.size() && b[i] == 0xFF && b[i + 1] != 0xDA;) {
        const size_t length = at16(i + 2, true);
        const size_t tiff = i + 10, end = i + 2 + length;
        if (b[i + 1] == 0xE1 && end <= b.size() && length >= 16 && std::memcmp(&b[i + 4], "Exif\0\0", 6) == 0) {
            const bool big = b[tiff] == 'M';
            const size_t directory = tiff + at32(tiff + 4, big);
            if (directory + 2 > end)
                return 1;
            const size_t entries = at16(directory, big);
            for (size_t e = directory + 2; e + 12 <= end && e < directory + 2 + entries * 12; e += 12)
                if (at16(e, big) == 274) {
                    const int orientation = at16(e + 8, big);
                    return orientation >= 1 && orientation <= 8 ? orientation : 1;
                }
            return 1;
        }
        i = end;
    }
    return 1;
}

std::pair<int, int> PictureSizeOf(const std::vector<unsigned char>& b) {
    if (IsJpeg(b))
        return JpegPixels(b);
    // The signature, then the IHDR chunk: length, type, width, height.
    if (b.size() >= 24 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(&b[12], "IHDR", 4) == 0)
        return Pixels(BigEndian32(&b[16]), BigEndian32(&b[20]));
    if (b.size() >= 10 && (std::memcmp(b.data(), "GIF87a", 6) == 0 || std::memcmp(b.data(), "GIF89a", 6) == 0))
        return Pixels(LittleEndian16(&b[6]), LittleEndian16(&b[8]));
    // BITMAPINFOHEADER and its successors: signed width, and a height that is negative for top-down rows.
    if (b.size() >= 26 && b[0] == 'B' && b[1] == 'M' && LittleEndian32(&b[14]) >= 40) {
        const auto width = static_cast<int32_t>(LittleEndian32(&b[18]));
        const auto height = static_cast<int32_t>(LittleEndian32(&b[22]));
        return Pixels(static_cast<uint32_t>(std::abs(static_cast<int64_t>(width))),
                      static_cast<uint32_t>(std::abs(static_cast<int64_t>(height))));
    }
    return {0, 0};
}

bool TooLargeToConvert(int64_t width, int64_t height) {
    return width > MaxConvertedSide || height > MaxConvertedSide || width * height > MaxConvertedPixels;
}
