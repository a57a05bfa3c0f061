// Pictures: from the program's resources, and from picture files the system's codecs can read.
#pragma once

#include "common/Handles.h"
#include "common/Placement.h"
#include "common/Worker.h"

#include <windows.h>
#include <wincodec.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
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
                                const std::atomic<bool>* cancelled = nullptr);
// A top-down 32-bit DIB section holding the pixels; empty when it cannot be made.
UniqueBitmap BitmapOf(const void* pixels, SIZE size);

// A picture file decoded by the system's codecs (WIC), scaled to the largest size that fits the box: in
// the picture's own proportions, or, when `proportions` are given, in those, the picture placed on them
// as the placement says. A top-down 32-bit DIB section. A picture too large to convert is not decoded
// at all; others are decoded at no more than the size shown where the codec can (JPEG), and otherwise
// row by row, so no full-size copy is made beyond what the codec keeps. Once `cancelled` is set the
// decoding stops at the next row. The thread must have COM.
DecodedPicture DecodePicture(const std::wstring& path, SIZE box, SIZE proportions = {},
                             Placement placement = Placement::Stretch, const std::atomic<bool>* cancelled = nullptr);

// Decodes picture files on a worker thread, one at a time, each in a sandboxed process
// (DecodePictureAsNobody), so that a large one never holds up the window. When a picture is ready, `message` is posted to the window with the request's number as
// wParam; Take then hands the picture over. A request made while another is decoded waits, in place
// of any request that waited before it. A picture nobody takes is deleted with the loader. A picture
// the system's codecs cannot read goes to the stand-in, when there is one.
class TPictureLoader {
public:
    struct Job;
    // Makes the job's picture as DecodePicture would, another way, on the worker; it stops soon after
    // `cancel` (an event) is set.
    using StandIn = std::function<DecodedPicture(const Job& job, HANDLE cancel)>;

    TPictureLoader(HWND window, UINT message, StandIn standIn = {})
        : window_(window), message_(message), standIn_(std::move(standIn)) {}
    // Stops the decoding and gives it a moment to end; one stuck in a codec or on a network path is left
    // to the end of the process, writing only into what it owns.
    ~TPictureLoader();
    TPictureLoader(const TPictureLoader&) = delete;
    TPictureLoader& operator=(const TPictureLoader&) = delete;

    // Whether the request is being decoded or waits; a later one may have taken its place.
    bool Pending(unsigned number) const {
        return (current_ && current_->number == number) || (next_ && next_->number == number);
    }
    // Returns the request's number.
    unsigned Load(const std::wstring& path, SIZE box, SIZE proportions = {}, Placement placement = Placement::Stretch);
    // The request is no longer wanted: its decoding stops soon, or it never starts. Its message still comes
    // if it had started.
    void Cancel(unsigned number);
    // The picture of the posted request; then starts the request that waits.
    DecodedPicture Take();

    // What the worker shares with the loader; the last of the two to let go deletes it.
    struct Job {
        unsigned number;
        std::wstring path;
        SIZE box, proportions;
        Placement placement;
        DecodedPicture picture{}; // set by the worker before it posts
    };

private:
    void Start(std::shared_ptr<Job> job);

    HWND window_;
    UINT message_;
    StandIn standIn_;
    unsigned last_ = 0;
    std::shared_ptr<Job> current_; // decoding, or decoded and not yet taken
    std::shared_ptr<Job> next_; // waiting
    // Last, so that it goes first: it gives a cancelled decode a moment to end.
    Worker worker_{500};
};
