#include "common/PictureSize.h"

#include "common/Handles.h"
#include "common/Language.h"
#include "resources/Texts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <string_view>
#include <tuple>
#include <vector>

using namespace std::string_view_literals;

namespace {

using Bytes = std::span<const unsigned char>;

uint32_t BigEndian16(const unsigned char* p) { return static_cast<uint32_t>(p[0] << 8 | p[1]); }
uint32_t BigEndian32(const unsigned char* p) { return BigEndian16(p) << 16 | BigEndian16(p + 2); }
uint32_t LittleEndian16(const unsigned char* p) { return static_cast<uint32_t>(p[1] << 8 | p[0]); }
uint32_t LittleEndian32(const unsigned char* p) { return LittleEndian16(p + 2) << 16 | LittleEndian16(p); }

std::pair<int, int> Pixels(uint32_t width, uint32_t height) {
    // A header that claims more than an int holds claims too much: as large as an int goes.
    const auto clamp = [](uint32_t n) { return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n); };
    return {clamp(width), clamp(height)};
}

std::pair<int, int> JpegPixels(Bytes b) {
    for (size_t i = 2; i + 9 <= b.size() && b[i] == 0xFF;) {
        const unsigned marker = b[i + 1];
        // SOF0 to SOF15, without DHT (C4), JPG (C8) and DAC (CC): height, then width.
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return Pixels(BigEndian16(&b[i + 7]), BigEndian16(&b[i + 5]));
        i += 2 + BigEndian16(&b[i + 2]);
    }
    return {0, 0};
}

bool Holds(Bytes b, size_t at, std::string_view text) {
    return b.size() >= at + text.size() && std::memcmp(&b[at], text.data(), text.size()) == 0;
}

// The first directory's ImageWidth and ImageLength, each a SHORT or a LONG; the first directory is the
// first page, the one converted.
std::pair<int, int> TiffPixels(Bytes b) {
    if (b.size() < 8)
        return {0, 0};
    const bool big = b[0] == 'M';
    const auto at16 = [&](size_t i) { return big ? BigEndian16(&b[i]) : LittleEndian16(&b[i]); };
    const auto at32 = [&](size_t i) { return big ? BigEndian32(&b[i]) : LittleEndian32(&b[i]); };
    // Compared so, an offset near the top of a 32-bit size_t cannot wrap around.
    const size_t directory = at32(4);
    if (directory > b.size() - 2)
        return {0, 0};
    uint32_t width = 0, height = 0;
    for (size_t e = directory + 2, n = at16(directory); n > 0 && e + 12 <= b.size(); --n, e += 12) {
        const uint32_t value = at16(e + 2) == 3 ? at16(e + 8) : at32(e + 8);
        if (at16(e) == 256)
            width = value;
        else if (at16(e) == 257)
            height = value;
    }
    return width && height ? Pixels(width, height) : std::pair<int, int>{0, 0};
}

// Lossy (VP8), lossless (VP8L) and extended (VP8X) files each keep the size in their first chunk.
std::pair<int, int> WebPPixels(Bytes b) {
    const auto at24 = [&](size_t i) { return LittleEndian16(&b[i]) | static_cast<uint32_t>(b[i + 2]) << 16; };
    if (Holds(b, 12, "VP8 ") && Holds(b, 23, "\x9d\x01\x2a") && b.size() >= 30)
        return Pixels(LittleEndian16(&b[26]) & 0x3FFF, LittleEndian16(&b[28]) & 0x3FFF);
    if (Holds(b, 12, "VP8L") && b.size() >= 25 && b[20] == 0x2F) {
        const uint32_t bits = LittleEndian32(&b[21]);
        return Pixels((bits & 0x3FFF) + 1, (bits >> 14 & 0x3FFF) + 1);
    }
    if (Holds(b, 12, "VP8X") && b.size() >= 30)
        return Pixels(at24(24) + 1, at24(27) + 1);
    return {0, 0};
}

// Calls `each` with the type, the start of the contents and the end of every box of an ISO base media
// file between `from` and `to`, until it returns false.
template <typename Each>
void ForEachBox(Bytes b, size_t from, size_t to, Each each) {
    for (size_t at = from; at + 8 <= to;) {
        uint64_t size = BigEndian32(&b[at]);
        size_t header = 8;
        if (size == 1 && at + 16 <= to) {
            size = uint64_t{BigEndian32(&b[at + 8])} << 32 | BigEndian32(&b[at + 12]);
            header = 16;
        } else if (size == 0) {
            size = to - at;
        }
        if (size < header || size > to - at ||
            !each(std::string_view(reinterpret_cast<const char*>(&b[at + 4]), 4), at + header, at + size))
            return;
        at += size;
    }
}

// The brands of HEVC-coded HEIF pictures and sequences.
bool IsHeicBrand(Bytes b, size_t at) {
    for (const char* brand : {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs"})
        if (Holds(b, at, brand))
            return true;
    return false;
}

// An HEIF file whose pictures are HEVC-coded, by its major brand or, under the general HEIF brands, by a
// compatible one: not AVIF, which shares the container.
bool IsHeic(Bytes b) {
    if (!Holds(b, 4, "ftyp") || b.size() < 16)
        return false;
    if (IsHeicBrand(b, 8))
        return true;
    const size_t end = std::min<size_t>(BigEndian32(&b[0]), b.size());
    if (!Holds(b, 8, "mif1") && !Holds(b, 8, "msf1"))
        return false;
    for (size_t at = 16; at + 4 <= end; at += 4)
        if (IsHeicBrand(b, at))
            return true;
    return false;
}

// Where a box's contents are: from its start (past a full box's version and flags) to its end.
struct BoxContents {
    size_t from = 0, to = 0;
    explicit operator bool() const { return to > 0; }
};

// The first box of the type between `from` and `to`; none when there is none.
BoxContents FindBox(Bytes b, BoxContents within, std::string_view type, bool full = false) {
    BoxContents found;
    ForEachBox(b, within.from, within.to, [&](std::string_view t, size_t contents, size_t end) {
        if (t != type)
            return true;
        if (contents + (full ? 4 : 0) <= end)
            found = {contents + (full ? 4 : 0), end};
        return false;
    });
    return found;
}

// The item properties' indexes (from 1) associated with an item, as the "ipma" box lists them.
std::vector<unsigned> PropertiesOf(Bytes b, BoxContents ipma, uint32_t item) {
    const bool wideItems = b[ipma.from - 4] >= 1, wideIndexes = b[ipma.from - 1] & 1;
    size_t at = ipma.from + 4;
    for (uint32_t entries = ipma.from + 4 <= ipma.to ? BigEndian32(&b[ipma.from]) : 0; entries > 0; --entries) {
        if (at + (wideItems ? 5 : 3) > ipma.to)
            break;
        const uint32_t id = wideItems ? BigEndian32(&b[at]) : BigEndian16(&b[at]);
        at += wideItems ? 4 : 2;
        const unsigned count = b[at++];
        std::vector<unsigned> indexes;
        for (unsigned i = 0; i < count && at + (wideIndexes ? 2 : 1) <= ipma.to; ++i) {
            indexes.push_back(wideIndexes ? BigEndian16(&b[at]) & 0x7FFF : b[at] & 0x7Fu);
            at += wideIndexes ? 2 : 1;
        }
        if (id == item)
            return indexes;
    }
    return {};
}

// The primary picture's extent ("ispe"): the item "pitm" names, its properties in "iprp"'s "ipco" as
// "ipma" associates them. Where that cannot be followed, the largest extent there, as a grid of tiles
// has for the whole beside its tiles' and its thumbnail's: a picture is never taken for smaller.
std::pair<int, int> HeicPixels(Bytes b) {
    const BoxContents meta = FindBox(b, {0, b.size()}, "meta", true);
    const BoxContents iprp = meta ? FindBox(b, meta, "iprp") : BoxContents{};
    const BoxContents ipco = iprp ? FindBox(b, iprp, "ipco") : BoxContents{};
    if (!ipco)
        return {0, 0};
    const BoxContents pitm = FindBox(b, meta, "pitm", true);
    const BoxContents ipma = FindBox(b, iprp, "ipma", true);
    uint32_t primary = 0;
    if (pitm && pitm.to - pitm.from >= 2)
        primary = b[pitm.from - 4] >= 1 && pitm.to - pitm.from >= 4 ? BigEndian32(&b[pitm.from]) : BigEndian16(&b[pitm.from]);
    const std::vector<unsigned> associated = ipma ? PropertiesOf(b, ipma, primary) : std::vector<unsigned>{};
    uint32_t width = 0, height = 0, largestWidth = 0, largestHeight = 0;
    unsigned index = 0;
    ForEachBox(b, ipco.from, ipco.to, [&](std::string_view type, size_t contents, size_t end) {
        ++index;
        if (type != "ispe" || end - contents < 12)
            return true;
        const uint32_t w = BigEndian32(&b[contents + 4]), h = BigEndian32(&b[contents + 8]);
        if (uint64_t{w} * h > uint64_t{largestWidth} * largestHeight)
            std::tie(largestWidth, largestHeight) = std::pair{w, h};
        if (width == 0 && std::find(associated.begin(), associated.end(), index) != associated.end())
            std::tie(width, height) = std::pair{w, h};
        return true;
    });
    return width ? Pixels(width, height) : Pixels(largestWidth, largestHeight);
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

std::wstring ReadableFormats() { return Text(IDS_COMMON_READABLE_FORMATS); }

PictureFormat PictureFormatOf(Bytes b) {
    if (Holds(b, 0, "\xFF\xD8\xFF"))
        return PictureFormat::Jpeg;
    if (Holds(b, 0, "\x89PNG\r\n\x1a\n"))
        return PictureFormat::Png;
    if (Holds(b, 0, "GIF87a") || Holds(b, 0, "GIF89a"))
        return PictureFormat::Gif;
    if (Holds(b, 0, "BM") && b.size() >= 26)
        return PictureFormat::Bmp;
    // Classic TIFF (42) and BigTIFF (43), in either byte order.
    if (Holds(b, 0, "II*\0"sv) || Holds(b, 0, "MM\0*"sv) || Holds(b, 0, "II+\0"sv) || Holds(b, 0, "MM\0+"sv))
        return PictureFormat::Tiff;
    if (Holds(b, 0, "RIFF") && Holds(b, 8, "WEBP"))
        return PictureFormat::WebP;
    if (IsHeic(b))
        return PictureFormat::Heic;
    return PictureFormat::Unknown;
}

bool IsJpeg(Bytes start) { return PictureFormatOf(start) == PictureFormat::Jpeg; }

int ExifOrientation(Bytes b) {
    const auto at16 = [&](size_t i, bool big) { return big ? BigEndian16(&b[i]) : LittleEndian16(&b[i]); };
    const auto at32 = [&](size_t i, bool big) { return big ? BigEndian32(&b[i]) : LittleEndian32(&b[i]); };
    if (!IsJpeg(b))
        return 1;
    for (size_t i = 2; i + 4 <= b.size() && b[i] == 0xFF && b[i + 1] != 0xDA;) {
        const size_t length = at16(i + 2, true);
        const size_t tiff = i + 10, end = i + 2 + length;
        if (b[i + 1] == 0xE1 && end <= b.size() && length >= 16 && std::memcmp(&b[i + 4], "Exif\0\0", 6) == 0) {
            const bool big = b[tiff] == 'M';
            // The offset is compared before it is added: near the top of a 32-bit size_t, the sum wraps.
            const size_t offset = at32(tiff + 4, big);
            if (offset > end - tiff - 2)
                return 1;
            const size_t directory = tiff + offset;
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

std::pair<int, int> PictureSizeOf(Bytes b) {
    switch (PictureFormatOf(b)) {
    case PictureFormat::Jpeg:
        return JpegPixels(b);
    case PictureFormat::Png:
        // The signature, then the IHDR chunk: length, type, width, height.
        return Holds(b, 12, "IHDR") && b.size() >= 24 ? Pixels(BigEndian32(&b[16]), BigEndian32(&b[20]))
                                                      : std::pair<int, int>{0, 0};
    case PictureFormat::Gif:
        return b.size() >= 10 ? Pixels(LittleEndian16(&b[6]), LittleEndian16(&b[8])) : std::pair<int, int>{0, 0};
    case PictureFormat::Bmp: {
        // BITMAPINFOHEADER and its successors: signed width, and a height that is negative for top-down rows.
        if (b.size() < 26 || LittleEndian32(&b[14]) < 40)
            return {0, 0};
        const auto width = static_cast<int32_t>(LittleEndian32(&b[18]));
        const auto height = static_cast<int32_t>(LittleEndian32(&b[22]));
        return Pixels(static_cast<uint32_t>(std::abs(static_cast<int64_t>(width))),
                      static_cast<uint32_t>(std::abs(static_cast<int64_t>(height))));
    }
    case PictureFormat::Tiff:
        return TiffPixels(b);
    case PictureFormat::WebP:
        return WebPPixels(b);
    case PictureFormat::Heic:
        return HeicPixels(b);
    case PictureFormat::Unknown:
        break;
    }
    return {0, 0};
}

bool TooLargeToConvert(int64_t width, int64_t height) {
    return width > MaxConvertedSide || height > MaxConvertedSide || width * height > MaxConvertedPixels;
}
