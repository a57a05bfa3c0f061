// Pictures: from the program's resources, and from picture files the system's codecs can read.
#pragma once

#include "common/Handles.h"
#include "common/Placement.h"
#include "common/Job.h"

#include <windows.h>
#include <wincodec.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The program's icon: the first icon group of the executable, as the shell shows it.
HICON ApplicationIcon(int size);

// A PNG held as RCDATA and drawn for 96 dpi, whose three next ids hold it drawn for 120, 144 and 192 dpi,
// as a 32-bit icon of its size at the given dpi: the drawing for that dpi, else the next larger one
// scaled down (the largest scaled up). The system decodes it as it does the PNG images of icons, so no
// image codec needs to be loaded. Empty when the resource is missing or is not a PNG image.
UniqueIcon LoadPngResource(int resourceId, int dpi, SIZE& size);

// The largest size of the given proportions that fits in the box, at least 1 x 1.
SIZE FitInBox(SIZE proportions, SIZE box);

// The smallest size of the given proportions that covers the box.
SIZE CoverBox(SIZE proportions, SIZE box);

// Where a picture of its own size goes in a preview box: the size shown (the screen's proportions, or
// without them the picture's own, fitted in the box), the picture's size there (stretched to it, covering
// it, or fitted in it, as the placement says), and the part of it that shows.
struct PictureLayout {
    SIZE shown, size, visible;
};
PictureLayout LayOut(SIZE own, SIZE box, SIZE proportions, Placement placement);

// A codec's own scaled decode; MinGW's headers lack it, so it is declared here as the system has it.
struct IWICBitmapSourceTransform : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CopyPixels(const WICRect* rect, UINT width, UINT height,
                                                 WICPixelFormatGUID* format, WICBitmapTransformOptions transform,
                                                 UINT stride, UINT bufferSize, BYTE* buffer) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClosestSize(UINT* width, UINT* height) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClosestPixelFormat(WICPixelFormatGUID* format) = 0;
    virtual HRESULT STDMETHODCALLTYPE DoesSupportTransform(WICBitmapTransformOptions transform, BOOL* supported) = 0;
};
__CRT_UUID_DECL(IWICBitmapSourceTransform, 0x3b16811b, 0x6a43, 0x4ec9, 0xb7, 0x13, 0x3d, 0x5a, 0x0c, 0x13, 0xb9, 0x40)

// The frame decoded by its codec at the smallest of its own scales (a JPEG's 1/2, 1/4, 1/8) that still
// covers `want`, before anything else touches its pixels. Empty where the codec scales no further.
UniqueCom<IWICBitmap> ScaledByCodec(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame, SIZE want);

// Picture files larger than this are not shown: a preview is not worth that much memory.
inline constexpr LONGLONG MaxPictureFile = 128LL * 1024 * 1024;

// What became of a picture file's decoding.
enum class DecodeOutcome { Decoded, Unreadable, TooLarge, Cancelled };
struct DecodedPicture {
    UniqueBitmap bitmap; // set when decoded
    DecodeOutcome outcome = DecodeOutcome::Unreadable;
    explicit operator bool() const { return static_cast<bool>(bitmap); }
};

// A decoded picture's pixels: `size` of them, top-down rows of 32-bit BGRA.
struct PicturePixels {
    SIZE size = {};
    std::vector<DWORD> pixels;
    DecodeOutcome outcome = DecodeOutcome::Unreadable;
};

// DecodePicture's work on a picture file held in memory, up to its pixels.
PicturePixels DecodePictureFile(std::vector<BYTE>& file, SIZE box, SIZE proportions, Placement placement,
                                const CancelToken* cancel = nullptr);
// A top-down 32-bit DIB section holding the pixels; empty when it cannot be made.
UniqueBitmap BitmapOf(const void* pixels, SIZE size);

// A picture file decoded by the system's codecs (WIC), scaled to the largest size that fits the box: in
// the picture's own proportions, or, when `proportions` are given, in those, the picture placed on them
// as the placement says. A top-down 32-bit DIB section. A picture too large to convert is not decoded
// at all; others are decoded at no more than the size shown where the codec can (JPEG), and otherwise
// row by row, so no full-size copy is made beyond what the codec keeps. Once `cancel` is set the
// decoding stops at the next row. The thread must have COM.
DecodedPicture DecodePicture(const std::wstring& path, SIZE box, SIZE proportions = {},
                             Placement placement = Placement::Stretch, const CancelToken* cancel = nullptr);

// A picture file to decode for a window, fitted to the box as DecodePicture fits it. `file` tells one
// state of the file from another (its size and write time, say), so that a file changed since is
// decoded again.
struct PictureRequest {
    std::wstring path;
    SIZE box = {}, proportions = {};
    Placement placement = Placement::Stretch;
    std::pair<int64_t, uint64_t> file = {-1, 0};
};

// The two pictures a window decodes: the preview of the image the user chose, and the installed one.
enum class PictureSlot { Preview, Installed };

// Decodes picture files for a window, each slot's on a job of its own, each in a sandboxed process
// (DecodePictureAsNobody), so that a large one never holds up the window. One picture is decoded at a
// time, as two large ones would take the memory of two: a slot's request waits while the other's is
// decoded. When a picture is ready, `message` is posted to the window with the slot as wParam; Take
// then hands it over. A picture the system's codecs cannot read goes to the stand-in, when there is one.
class PictureLoader {
public:
    // Makes the request's picture as DecodePicture would, another way, on the job's thread; it stops
    // soon after `cancel` is set.
    using StandIn = std::function<DecodedPicture(const PictureRequest& request, const CancelToken& cancel)>;

    // decoder: the program that decodes as nobody; this one when empty.
    PictureLoader(HWND window, UINT message, StandIn standIn = {}, std::wstring decoder = {});
    // Stops the decodings and gives them a moment to end; one stuck in a codec or on a network path is
    // left to the end of the process, writing only into what it owns.
    ~PictureLoader();
    PictureLoader(const PictureLoader&) = delete;
    PictureLoader& operator=(const PictureLoader&) = delete;

    // Decodes the request's picture for the slot, in place of what the slot asked for before; false,
    // doing nothing, when the slot has this very request on its way or handed over since it was last
    // cancelled.
    bool Load(PictureSlot slot, PictureRequest request);
    // The slot's picture is no longer wanted: its decoding stops soon, and it never comes.
    void Cancel(PictureSlot slot);
    // Whether the slot waits for a picture.
    bool Pending(PictureSlot slot) const;
    // The picture the slot's message announces (lParam as posted); nothing when the slot has asked again
    // or been cancelled since.
    std::optional<DecodedPicture> Take(PictureSlot slot, LPARAM posted);

private:
    struct Slot {
        Job<DecodedPicture> job{500};
        std::optional<PictureRequest> asked; // on its way, or handed over
        bool noThread = false; // its request is answered at once, without a picture
    };
    Slot& SlotOf(PictureSlot slot) { return slots_[static_cast<size_t>(slot)]; }
    const Slot& SlotOf(PictureSlot slot) const { return slots_[static_cast<size_t>(slot)]; }

    HWND window_;
    UINT message_;
    StandIn standIn_;
    std::wstring decoder_;
    // A mutex held while a picture is decoded; shared with the jobs' threads, which may outlive the loader.
    std::shared_ptr<const UniqueKernelHandle> decoding_;
    Slot slots_[2];
};
