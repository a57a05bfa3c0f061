// Pictures: from the program's resources, and from picture files the system's codecs can read.
#pragma once

#include "common/Handles.h"
#include "common/Placement.h"

#include <windows.h>

#include <memory>
#include <string>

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

// A picture file decoded by the system's codecs (WIC), scaled to the largest size that fits the box: in
// the picture's own proportions, or, when `proportions` are given, in those, the picture placed on them
// as the placement says. A top-down 32-bit DIB section; empty when the file cannot be decoded. The
// thread must have COM.
UniqueBitmap DecodePicture(const std::wstring& path, SIZE box, SIZE proportions = {},
                           Placement placement = Placement::Stretch);

// Decodes picture files on a worker thread, one at a time, so that a large one never holds up the
// window. When a picture is ready, `message` is posted to the window with the request's number as
// wParam; Take then hands the picture over. A request made while another is decoded waits, in place
// of any request that waited before it. A picture nobody takes is deleted with the loader.
class TPictureLoader {
public:
    TPictureLoader(HWND window, UINT message) : window_(window), message_(message) {}
    // Gives the picture being decoded a moment to finish.
    ~TPictureLoader();
    TPictureLoader(const TPictureLoader&) = delete;
    TPictureLoader& operator=(const TPictureLoader&) = delete;

    // Whether the request is being decoded or waits; a later one may have taken its place.
    bool Pending(unsigned number) const {
        return (current_ && current_->number == number) || (next_ && next_->number == number);
    }
    // Returns the request's number.
    unsigned Load(const std::wstring& path, SIZE box, SIZE proportions = {}, Placement placement = Placement::Stretch);
    // The picture of the posted request, empty when its file could not be decoded; then starts the
    // request that waits.
    UniqueBitmap Take();

    // What the worker shares with the loader; the last of the two to let go deletes it.
    struct Job {
        HWND window;
        UINT message;
        unsigned number;
        std::wstring path;
        SIZE box, proportions;
        Placement placement;
        UniqueBitmap picture; // set by the worker before it posts
    };

private:
    void Start(std::shared_ptr<Job> job);

    HWND window_;
    UINT message_;
    unsigned last_ = 0;
    std::shared_ptr<Job> current_; // decoding, or decoded and not yet taken
    UniqueKernelHandle worker_;
    std::shared_ptr<Job> next_; // waiting
};
