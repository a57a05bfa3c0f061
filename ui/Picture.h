// Pictures: from the program's resources, and from picture files the system's codecs can read.
#pragma once

#include "common/Handles.h"

#include <windows.h>

#include <string>

// A PNG held as RCDATA, as a 32-bit icon of the picture's own size. The system decodes it as it does
// the PNG images of icons, so no image codec needs to be loaded. Empty when the resource is missing
// or is not a PNG image.
UniqueIcon LoadPngResource(int resourceId, SIZE& size);

// The largest size of the given proportions that fits in the box, at least 1 x 1.
SIZE FitInBox(SIZE proportions, SIZE box);

// A picture file decoded by the system's codecs (WIC), scaled to the largest size that fits the box,
// on white: in the picture's own proportions, or stretched to `proportions` when that is given.
// A top-down 32-bit DIB section; empty when the file cannot be decoded. The thread must have COM.
UniqueBitmap DecodePicture(const std::wstring& path, SIZE box, SIZE proportions = {});

// Decodes picture files on a worker thread, one at a time, so that a large one never holds up the
// window. Each picture is posted to the window as `message`, with the request's number as wParam and
// the HBITMAP (0 when the file could not be decoded) as lParam, which goes to Take. A request made
// while another is decoded waits, in place of any request that waited before it.
class TPictureLoader {
public:
    TPictureLoader(HWND window, UINT message) : window_(window), message_(message) {}
    // Gives the picture being decoded a moment to finish.
    ~TPictureLoader();
    TPictureLoader(const TPictureLoader&) = delete;
    TPictureLoader& operator=(const TPictureLoader&) = delete;

    // Returns the request's number.
    unsigned Load(const std::wstring& path, SIZE box, SIZE proportions = {});
    // The picture of a posted message; then starts the request that waits.
    UniqueBitmap Take(LPARAM bitmap);

    struct Request {
        unsigned number;
        std::wstring path;
        SIZE box, proportions;
    };

private:
    void Start(const Request& request);

    HWND window_;
    UINT message_;
    unsigned last_ = 0;
    UniqueKernelHandle worker_; // the thread decoding now
    bool waiting_ = false;
    Request next_{};
};
