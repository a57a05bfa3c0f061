#include "ui/Picture.h"

#include "common/LateBound.h"
#include "common/PictureSize.h"
#include "ui/PreviewDecoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The resource's bytes; they live as long as the module.
bool ResourceBytes(int resourceId, const BYTE*& data, DWORD& size) {
    const HMODULE module = ::GetModuleHandleW(nullptr);
    const HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10)); // RT_RCDATA
    const HGLOBAL loaded = resource ? ::LoadResource(module, resource) : nullptr;
    data = loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
    size = resource ? ::SizeofResource(module, resource) : 0;
    return data && size;
}

LONG BigEndian(const BYTE* p) { return static_cast<LONG>(p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]); }

// The first icon group's name: a number, or a text copied while it is valid.
struct IconGroup {
    LPCWSTR id = nullptr;
    std::wstring name;
};

BOOL CALLBACK TakeFirst(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
    auto& group = *reinterpret_cast<IconGroup*>(found);
    if (IS_INTRESOURCE(name))
        group.id = name;
    else
        group.name = name;
    return FALSE;
}

} // namespace

HICON ApplicationIcon(int size) {
    IconGroup group;
    ::EnumResourceNamesW(nullptr, RT_GROUP_ICON, TakeFirst, reinterpret_cast<LONG_PTR>(&group));
    const LPCWSTR name = group.id ? group.id : group.name.empty() ? nullptr : group.name.c_str();
    if (!name)
        return nullptr;
    // Shared: the system keeps it for the life of the process.
    return static_cast<HICON>(
        ::LoadImageW(::GetModuleHandleW(nullptr), name, IMAGE_ICON, size, size, LR_DEFAULTCOLOR | LR_SHARED));
}

UniqueIcon LoadPngResource(int resourceId, int dpi, SIZE& size) {
    size = {};
    constexpr int drawnFor[] = {96, 120, 144, 192};
    int pick = 0;
    while (pick < 3 && drawnFor[pick] < dpi)
        ++pick;
    const BYTE* data = nullptr;
    DWORD bytes = 0;
    // The signature, then the IHDR chunk: length, type, width, height.
    if (!ResourceBytes(resourceId + pick, data, bytes) || bytes < 24 || std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) != 0 ||
        std::memcmp(data + 12, "IHDR", 4) != 0)
        return {};
    const SIZE picture = {BigEndian(data + 16), BigEndian(data + 20)};
    if (picture.cx <= 0 || picture.cy <= 0)
        return {};
    const SIZE shown = {::MulDiv(picture.cx, dpi, drawnFor[pick]), ::MulDiv(picture.cy, dpi, drawnFor[pick])};
    // 0x00030000: the only format version the function takes.
    UniqueIcon icon(::CreateIconFromResourceEx(const_cast<BYTE*>(data), bytes, TRUE, 0x00030000, shown.cx, shown.cy,
                                               LR_DEFAULTCOLOR));
    if (icon)
        size = shown;
    return icon;
}

namespace {

// The most a codec's own scaled decode may take: far more than a preview's size needs.
constexpr uint64_t kMaxScaledBytes = 64ULL * 1024 * 1024;

bool IsCancelled(const CancelToken* cancel) { return cancel && cancel->Cancelled(); }

DecodedPicture NotDecoded(DecodeOutcome outcome) { return {UniqueBitmap(), outcome}; }

// Read in pieces, so that a cancel is seen even while a slow network path is read.
bool ReadWholeFile(const std::wstring& path, std::vector<BYTE>& bytes, const CancelToken* cancel) {
    const UniqueKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER size = {};
    if (!file || !::GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 || size.QuadPart > MaxPictureFile)
        return false;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    for (size_t done = 0; done < bytes.size();) {
        const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        DWORD got = 0;
        if (IsCancelled(cancel) || !::ReadFile(file.Get(), bytes.data() + done, want, &got, nullptr) || got == 0)
            return false;
        done += got;
    }
    return true;
}

// Where the pixel (x, y) of the picture seen upright lies in the stored one, w x h, by the orientation
// tag: 2 to 4 mirror or turn it half round, 5 to 8 turn it a quarter (and swap its sides).
POINT StoredPixel(int orientation, int x, int y, int w, int h) {
    switch (orientation) {
    case 2: return {w - 1 - x, y};
    case 3: return {w - 1 - x, h - 1 - y};
    case 4: return {x, h - 1 - y};
    case 5: return {y, x};
    case 6: return {y, h - 1 - x};
    case 7: return {w - 1 - y, h - 1 - x};
    case 8: return {w - 1 - y, x};
    default: return {x, y};
    }
}

// The average colour of a picture's outermost pixels, as the conversion colours Fit's bars.
DWORD EdgeColour(const std::vector<DWORD>& pixels, SIZE size) {
    unsigned long long sum[3] = {}, count = 0;
    const auto add = [&](int x, int y) {
        const DWORD p = pixels[static_cast<size_t>(y) * static_cast<size_t>(size.cx) + static_cast<size_t>(x)];
        for (int c = 0; c < 3; ++c)
            sum[c] += p >> (8 * c) & 0xFF;
        ++count;
    };
    for (int x = 0; x < size.cx; ++x) {
        add(x, 0);
        add(x, size.cy - 1);
    }
    for (int y = 0; y < size.cy; ++y) {
        add(0, y);
        add(size.cx - 1, y);
    }
    DWORD colour = 0xFF000000;
    for (int c = 0; c < 3; ++c)
        colour |= static_cast<DWORD>(sum[c] / count) << (8 * c);
    return colour;
}

} // namespace

SIZE FitInBox(SIZE proportions, SIZE box) {
    if (proportions.cx <= 0 || proportions.cy <= 0)
        return box;
    // Width-bound unless that makes it too tall; in 64 bits, as a picture's sides multiply.
    SIZE fitted = {box.cx, static_cast<LONG>(static_cast<long long>(box.cx) * proportions.cy / proportions.cx)};
    if (fitted.cy > box.cy)
        fitted = {static_cast<LONG>(static_cast<long long>(box.cy) * proportions.cx / proportions.cy), box.cy};
    return {fitted.cx > 0 ? fitted.cx : 1, fitted.cy > 0 ? fitted.cy : 1};
}

SIZE CoverBox(SIZE proportions, SIZE box) {
    if (proportions.cx <= 0 || proportions.cy <= 0)
        return box;
    // Rounded up, so that it covers.
    const auto scaled = [](LONG side, LONG to, LONG from) {
        return static_cast<LONG>((static_cast<long long>(side) * to + from - 1) / from);
    };
    SIZE covered = {box.cx, scaled(box.cx, proportions.cy, proportions.cx)};
    if (covered.cy < box.cy)
        covered = {scaled(box.cy, proportions.cx, proportions.cy), box.cy};
    return covered;
}

PictureLayout LayOut(SIZE own, SIZE box, SIZE proportions, Placement placement) {
    const bool screenShape = proportions.cx > 0 && proportions.cy > 0;
    const SIZE shown = FitInBox(screenShape ? proportions : own, box);
    if (!screenShape)
        placement = Placement::Stretch;
    const SIZE size = placement == Placement::Fill  ? CoverBox(own, shown)
                      : placement == Placement::Fit ? FitInBox(own, shown)
                                                    : shown;
    // A picture covering the box may be far longer than it: only what shows is ever made.
    return {shown, size, {std::min(size.cx, shown.cx), std::min(size.cy, shown.cy)}};
}

namespace {

// The first frame of a picture held in memory, as the system's codecs read it, and what it depends on.
struct Frame {
    UniqueCom<IWICImagingFactory> factory;
    UniqueCom<IWICStream> stream;
    UniqueCom<IWICBitmapDecoder> decoder;
    UniqueCom<IWICBitmapFrameDecode> frame;
    UINT width = 0, height = 0;
};

// The codecs' name for the format; null for one this program does not take.
const GUID* ContainerOf(PictureFormat format) {
    // In PictureFormat's order.
    static const GUID* const kContainers[] = {nullptr,
                                              &GUID_ContainerFormatJpeg,
                                              &GUID_ContainerFormatPng,
                                              &GUID_ContainerFormatGif,
                                              &GUID_ContainerFormatBmp,
                                              &GUID_ContainerFormatTiff,
                                              &GUID_ContainerFormatWebp,
                                              &GUID_ContainerFormatHeif};
    return kContainers[static_cast<size_t>(format)];
}

// The decoder is the one of the format the file's first bytes name: no other codec is asked to guess.
bool OpenFrame(std::vector<BYTE>& file, Frame& f) {
    const GUID* container = ContainerOf(PictureFormatOf(file));
    return container &&
           SUCCEEDED(late::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                            __uuidof(IWICImagingFactory), reinterpret_cast<void**>(f.factory.Receive()))) &&
           SUCCEEDED(f.factory.Get()->CreateStream(f.stream.Receive())) &&
           SUCCEEDED(f.stream.Get()->InitializeFromMemory(file.data(), static_cast<DWORD>(file.size()))) &&
           SUCCEEDED(f.factory.Get()->CreateDecoder(*container, nullptr, f.decoder.Receive())) &&
           SUCCEEDED(f.decoder.Get()->Initialize(f.stream.Get(), WICDecodeMetadataCacheOnDemand)) &&
           SUCCEEDED(f.decoder.Get()->GetFrame(0, f.frame.Receive())) &&
           SUCCEEDED(f.frame.Get()->GetSize(&f.width, &f.height)) && f.width > 0 && f.height > 0;
}

// Bits a pixel of the format takes; 0 when the system does not know the format.
UINT BitsPerPixel(IWICImagingFactory* factory, const WICPixelFormatGUID& format) {
    UniqueCom<IWICComponentInfo> info;
    UniqueCom<IWICPixelFormatInfo> pixelFormat;
    UINT bits = 0;
    if (FAILED(factory->CreateComponentInfo(format, info.Receive())) ||
        FAILED(info.Get()->QueryInterface(__uuidof(IWICPixelFormatInfo), reinterpret_cast<void**>(pixelFormat.Receive()))) ||
        FAILED(pixelFormat.Get()->GetBitsPerPixel(&bits)))
        return 0;
    return bits;
}

// The rectangle of the picture, one row at a time: a scaler then never asks its source for more than
// the rows behind one row of the preview, however large the picture.
bool CopyRows(IWICBitmapSource* source, WICRect rect, std::vector<DWORD>& pixels, const CancelToken* cancel) {
    pixels.assign(static_cast<size_t>(rect.Width) * static_cast<size_t>(rect.Height), 0);
    const UINT stride = static_cast<UINT>(rect.Width) * 4;
    for (int row = 0; row < rect.Height; ++row) {
        const WICRect line = {rect.X, rect.Y + row, rect.Width, 1};
        if (IsCancelled(cancel) ||
            FAILED(source->CopyPixels(&line, stride, stride,
                                      reinterpret_cast<BYTE*>(&pixels[static_cast<size_t>(row) * rect.Width]))))
            return false;
    }
    return true;
}

// The visible part, upright, placed in the middle of what is shown, on bars of its edges' average colour
// where it is smaller. Premultiplied colours are the picture on black, as the conversion flattens it:
// only the see-through needs to go.
std::vector<DWORD> Compose(const std::vector<DWORD>& stored, SIZE storedSize, int orientation, const PictureLayout& layout) {
    const SIZE visible = layout.visible, shown = layout.shown;
    std::vector<DWORD> upright(stored.size());
    for (int y = 0; y < visible.cy; ++y)
        for (int x = 0; x < visible.cx; ++x) {
            const POINT from = StoredPixel(orientation, x, y, storedSize.cx, storedSize.cy);
            upright[static_cast<size_t>(y) * static_cast<size_t>(visible.cx) + static_cast<size_t>(x)] =
                stored[static_cast<size_t>(from.y) * static_cast<size_t>(storedSize.cx) + static_cast<size_t>(from.x)] |
                0xFF000000;
        }
    std::vector<DWORD> out(static_cast<size_t>(shown.cx) * static_cast<size_t>(shown.cy), EdgeColour(upright, visible));
    const int dx = (shown.cx - visible.cx) / 2, dy = (shown.cy - visible.cy) / 2;
    for (int y = 0; y < visible.cy; ++y)
        std::copy_n(&upright[static_cast<size_t>(y) * static_cast<size_t>(visible.cx)], visible.cx,
                    out.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y + dy) * static_cast<size_t>(shown.cx) +
                                                         static_cast<size_t>(dx)));
    return out;
}

} // namespace

UniqueCom<IWICBitmap> ScaledByCodec(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame, SIZE want) {
    UniqueCom<IWICBitmapSourceTransform> transform;
    UINT fullWidth = 0, fullHeight = 0;
    if (FAILED(frame->QueryInterface(__uuidof(IWICBitmapSourceTransform), reinterpret_cast<void**>(transform.Receive()))) ||
        FAILED(frame->GetSize(&fullWidth, &fullHeight)))
        return {};
    const auto covers = [&](UINT w, UINT h) {
        return static_cast<LONGLONG>(w) >= want.cx && static_cast<LONGLONG>(h) >= want.cy;
    };
    UINT width = fullWidth, height = fullHeight;
    for (const UINT by : {8u, 4u, 2u})
        if (covers((fullWidth + by - 1) / by, (fullHeight + by - 1) / by)) {
            width = (fullWidth + by - 1) / by;
            height = (fullHeight + by - 1) / by;
            break;
        }
    WICPixelFormatGUID format = {};
    if (width == fullWidth || FAILED(transform.Get()->GetClosestSize(&width, &height)) || !covers(width, height) ||
        width >= fullWidth || FAILED(frame->GetPixelFormat(&format)) ||
        FAILED(transform.Get()->GetClosestPixelFormat(&format)))
        return {};
    // In 64 bits: a codec's sizes multiply past 32.
    const uint64_t bits = BitsPerPixel(factory, format);
    if (bits == 0 || (width * bits + 31) / 32 * 4 * height > kMaxScaledBytes)
        return {};
    // Decoded straight into the bitmap that stands for it.
    UniqueCom<IWICBitmap> scaled;
    UniqueCom<IWICBitmapLock> lock;
    UINT stride = 0, bytes = 0;
    BYTE* pixels = nullptr;
    if (FAILED(factory->CreateBitmap(width, height, format, WICBitmapCacheOnLoad, scaled.Receive())) ||
        FAILED(scaled.Get()->Lock(nullptr, WICBitmapLockWrite, lock.Receive())) ||
        FAILED(lock.Get()->GetStride(&stride)) || FAILED(lock.Get()->GetDataPointer(&bytes, &pixels)) ||
        FAILED(transform.Get()->CopyPixels(nullptr, width, height, &format, WICBitmapTransformRotate0, stride, bytes,
                                           pixels)))
        return {};
    return scaled;
}

UniqueBitmap BitmapOf(const void* pixels, SIZE size) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = size.cx;
    info.bmiHeader.biHeight = -size.cy; // top-down, as WIC hands out rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap)
        return {};
    std::memcpy(bits, pixels, static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy) * 4);
    ::GdiFlush();
    return bitmap;
}

PicturePixels DecodePictureFile(std::vector<BYTE>& file, SIZE box, SIZE proportions, Placement placement,
                                const CancelToken* cancel) {
    const auto notDecoded = [](DecodeOutcome outcome) { return PicturePixels{{}, {}, outcome}; };
    if (!late::CoCreateInstance)
        return notDecoded(DecodeOutcome::Unreadable);
    // A picture too large to convert is not decoded either: its header says so, or else its codec does
    // before decoding any of it.
    const auto [headerWidth, headerHeight] = PictureSizeOf(file);
    if (TooLargeToConvert(headerWidth, headerHeight))
        return notDecoded(DecodeOutcome::TooLarge);
    Frame f;
    if (!OpenFrame(file, f))
        return notDecoded(DecodeOutcome::Unreadable);
    if (TooLargeToConvert(f.width, f.height))
        return notDecoded(DecodeOutcome::TooLarge);

    // Upright, as the conversion turns it by the orientation tag; a quarter turn swaps its sides.
    const int orientation = ExifOrientation(file);
    const bool quarterTurn = orientation >= 5;
    const auto turned = [&](SIZE s) { return quarterTurn ? SIZE{s.cy, s.cx} : s; };
    const PictureLayout layout =
        LayOut(turned({static_cast<LONG>(f.width), static_cast<LONG>(f.height)}), box, proportions, placement);
    const SIZE stored = turned(layout.size), storedVisible = turned(layout.visible); // before it is turned
    // Converted before it is scaled: a palette picture (GIF) cannot be scaled smoothly, and premultiplied
    // colours scale right at see-through edges. Both steps work on the rows asked for.
    const UniqueCom<IWICBitmap> codecScaled = ScaledByCodec(f.factory.Get(), f.frame.Get(), stored);
    IWICBitmapSource* source = codecScaled ? static_cast<IWICBitmapSource*>(codecScaled.Get()) : f.frame.Get();
    UniqueCom<IWICFormatConverter> converter;
    UniqueCom<IWICBitmapScaler> scaler;
    std::vector<DWORD> pixels;
    if (FAILED(f.factory.Get()->CreateFormatConverter(converter.Receive())) ||
        FAILED(converter.Get()->Initialize(source, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr,
                                           0.0, WICBitmapPaletteTypeCustom)) ||
        FAILED(f.factory.Get()->CreateBitmapScaler(scaler.Receive())) ||
        FAILED(scaler.Get()->Initialize(converter.Get(), static_cast<UINT>(stored.cx), static_cast<UINT>(stored.cy),
                                        WICBitmapInterpolationModeFant)) ||
        !CopyRows(scaler.Get(),
                  {(stored.cx - storedVisible.cx) / 2, (stored.cy - storedVisible.cy) / 2, storedVisible.cx,
                   storedVisible.cy},
                  pixels, cancel))
        return notDecoded(IsCancelled(cancel) ? DecodeOutcome::Cancelled : DecodeOutcome::Unreadable);
    return {layout.shown, Compose(pixels, storedVisible, orientation, layout), DecodeOutcome::Decoded};
}

DecodedPicture DecodePicture(const std::wstring& path, SIZE box, SIZE proportions, Placement placement,
                             const CancelToken* cancel) {
    // Decoded from a copy in memory: the file is open only while it is read, and even then may be
    // deleted or replaced, so that showing the installed picture never makes a restore fail.
    std::vector<BYTE> file;
    if (!ReadWholeFile(path, file, cancel))
        return NotDecoded(IsCancelled(cancel) ? DecodeOutcome::Cancelled : DecodeOutcome::Unreadable);
    const PicturePixels picture = DecodePictureFile(file, box, proportions, placement, cancel);
    if (picture.outcome != DecodeOutcome::Decoded)
        return NotDecoded(picture.outcome);
    UniqueBitmap bitmap = BitmapOf(picture.pixels.data(), picture.size);
    return bitmap ? DecodedPicture{std::move(bitmap), DecodeOutcome::Decoded} : NotDecoded(DecodeOutcome::Unreadable);
}

namespace {

// Holds a mutex taken, until it goes.
struct MutexHeld {
    explicit MutexHeld(HANDLE held) : mutex(held) {}
    MutexHeld(const MutexHeld&) = delete;
    MutexHeld& operator=(const MutexHeld&) = delete;
    ~MutexHeld() {
        if (mutex)
            ::ReleaseMutex(mutex);
    }
    const HANDLE mutex;
};

// A request's picture, on its job's thread, once no other is being decoded.
DecodedPicture DecodeRequest(const PictureRequest& request, const CancelToken& cancel, HANDLE decoding,
                             const std::wstring& decoder, const PictureLoader::StandIn& standIn) {
    const int taken = decoding ? WaitForAny({decoding, cancel.Event()}) : 0;
    const MutexHeld held(taken == 0 ? decoding : nullptr);
    if (taken != 0 || cancel.Cancelled())
        return NotDecoded(cancel.Cancelled() ? DecodeOutcome::Cancelled : DecodeOutcome::Unreadable);
    DecodedPicture picture = DecodePictureAsNobody(request.path, request.box, request.proportions, request.placement,
                                                   cancel.Event(), decoder);
    if (standIn && picture.outcome == DecodeOutcome::Unreadable && !cancel.Cancelled())
        picture = standIn(request, cancel);
    return picture;
}

bool SameRequest(const PictureRequest& a, const PictureRequest& b) {
    return a.path == b.path && a.box.cx == b.box.cx && a.box.cy == b.box.cy && a.proportions.cx == b.proportions.cx &&
           a.proportions.cy == b.proportions.cy && a.placement == b.placement && a.file == b.file;
}

} // namespace

PictureLoader::PictureLoader(HWND window, UINT message, StandIn standIn, std::wstring decoder)
    : window_(window), message_(message), standIn_(std::move(standIn)),
      decoder_(decoder.empty() ? GetProgramPath() : std::move(decoder)),
      decoding_(std::make_shared<const UniqueKernelHandle>(::CreateMutexW(nullptr, FALSE, nullptr))) {}

PictureLoader::~PictureLoader() {
    // The window is closing: nothing it asked for is wanted now. Both are cancelled before either job
    // waits, so that one waiting for the other's decoding ends at once.
    Cancel(PictureSlot::Preview);
    Cancel(PictureSlot::Installed);
}

bool PictureLoader::Load(PictureSlot slot, PictureRequest request) {
    Slot& s = SlotOf(slot);
    if (s.asked && SameRequest(*s.asked, request))
        return false;
    s.asked = request;
    s.noThread = false;
    // What the thread uses is its own: a decoding left behind writes only into it.
    const auto decode = [request = std::move(request), decoding = decoding_, decoder = decoder_,
                         standIn = standIn_](const CancelToken& cancel) {
        return DecodeRequest(request, cancel, decoding->Get(), decoder, standIn);
    };
    if (!s.job.Start(decode, window_, message_, static_cast<WPARAM>(slot))) {
        s.noThread = true;
        ::PostMessageW(window_, message_, static_cast<WPARAM>(slot), 0); // no run is numbered 0
    }
    return true;
}

void PictureLoader::Cancel(PictureSlot slot) {
    Slot& s = SlotOf(slot);
    s.job.Cancel();
    s.asked.reset();
    s.noThread = false;
}

bool PictureLoader::Pending(PictureSlot slot) const {
    const Slot& s = SlotOf(slot);
    return s.job.Awaited() || s.noThread;
}

std::optional<DecodedPicture> PictureLoader::Take(PictureSlot slot, LPARAM posted) {
    Slot& s = SlotOf(slot);
    if (s.noThread && posted == 0) {
        s.noThread = false;
        return DecodedPicture{};
    }
    return s.job.TakeResult(posted);
}
