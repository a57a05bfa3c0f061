#include "background/Converter.h"

#include "background/LogonLocations.h"
#include "common/Files.h"
#include "common/Language.h"
#include "common/LowRights.h"
#include "common/PictureSize.h"
#include "resources/Texts.h"

#include <algorithm>

namespace {

// The image as the converter reads it. Its token may not be allowed to read where the image is: such an
// image reaches it as a link (or copy) under a plain name in the run's folder.
class ConverterInput {
public:
    ConverterInput(const std::wstring& image, const std::wstring& folder, HANDLE token) : path_(image) {
        if (CanRead(token, image))
            return;
        staged_ = folder + L"000wallpapersource";
        ::DeleteFileW(staged_.c_str());
        // A link shares the file's access rules; a copy gets the run folder's.
        if (!::CreateHardLinkW(staged_.c_str(), image.c_str(), nullptr) || !CanRead(token, staged_)) {
            ::DeleteFileW(staged_.c_str());
            if (!::CopyFileW(image.c_str(), staged_.c_str(), FALSE))
                return;
        }
        path_ = staged_;
    }
    ~ConverterInput() {
        if (!staged_.empty())
            ::DeleteFileW(staged_.c_str());
    }
    ConverterInput(const ConverterInput&) = delete;
    ConverterInput& operator=(const ConverterInput&) = delete;

    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
    std::wstring staged_;
};

// A path in the folder as a name relative to it; any other path as it is.
std::wstring InFolder(const std::wstring& path, const std::wstring& folder) {
    return path.rfind(folder, 0) == 0 ? path.substr(folder.size()) : path;
}

// The converter reads what anyone may have made: it runs as nobody, may write only into the run's folder,
// and may commit no more memory than its own limits allow it (ConverterLimits), with room for its code
// and the decoders' own buffers.
constexpr SIZE_T kConverterMemory = SIZE_T{768 + 1024 + 256} * 1024 * 1024;

// Its temporary files and pixel cache go into the run's folder, which goes whatever happens; its rules
// are those beside it (its folder's policy.xml), whatever the environment of this program says.
RunOptions ConverterOptions(const std::wstring& programFolder, const std::wstring& runFolder, HANDLE cancel,
                            DWORD timeLimit, const Sandbox& sandbox) {
    return {cancel,
            timeLimit,
            {{L"MAGICK_TEMPORARY_PATH", runFolder},
             {L"TMP", runFolder},
             {L"TEMP", runFolder},
             {L"MAGICK_CONFIGURE_PATH", ConverterFolder(programFolder)}},
            &sandbox};
}

// The widest and the tallest of the pictures, or of those not made from the image itself.
SIZE Largest(const std::vector<ConverterOutput>& outputs, bool copiesOnly = false, size_t from = 0) {
    SIZE largest = {0, 0};
    for (size_t i = from; i < outputs.size(); ++i) {
        if (!copiesOnly || !outputs[i].fromImage) {
            largest.cx = std::max<LONG>(largest.cx, outputs[i].width);
            largest.cy = std::max<LONG>(largest.cy, outputs[i].height);
        }
    }
    return largest;
}

// The converter asks the JPEG decoder for 1/d of the picture, d being how many whole times the hinted
// size fits in it, and the decoder rounds that up to the next of its own scales, n/8: d of 8, 4, 3, 2
// and 1 give 1/8, 2/8, 3/8, 4/8 and the whole picture. The least of them that covers `need` on both
// sides of a picture of that size, as eighths, with its d.
struct DecoderScale {
    int eighths, divisor;
};
DecoderScale LeastCoveringScale(int64_t width, int64_t height, SIZE need) {
    // Too small a picture to be worth it, and one where a whole d could be taken for the next.
    if (width < 64 || height < 64)
        return {8, 1};
    for (const DecoderScale scale : {DecoderScale{1, 8}, {2, 4}, {3, 3}, {4, 2}})
        if (width * scale.eighths >= int64_t{need.cx} * 8 && height * scale.eighths >= int64_t{need.cy} * 8)
            return scale;
    return {8, 1};
}

// The picture's decoder scale for making pictures of at most `largest` (upright): the whole picture but
// for a JPEG.
DecoderScale ScaleFor(const SourcePicture& picture, SIZE largest) {
    if (picture.format != PictureFormat::Jpeg)
        return {8, 1};
    if (picture.storedOnItsSide)
        std::swap(largest.cx, largest.cy);
    return LeastCoveringScale(picture.width, picture.height, largest);
}

// The size the converter decodes the picture at, upright, to make pictures of at most `largest`; 0 x 0
// when not known.
SIZE DecodedSize(const SourcePicture& picture, SIZE largest) {
    const int64_t n = ScaleFor(picture, largest).eighths;
    LONG width = static_cast<LONG>((picture.width * n + 7) / 8), height = static_cast<LONG>((picture.height * n + 7) / 8);
    if (picture.storedOnItsSide)
        std::swap(width, height);
    return {width, height};
}

int64_t Pixels(const ConverterOutput& output) { return int64_t{output.width} * output.height; }

// The pictures, by pixels with the most first, in the order their converter makes them
// (ConverterArguments): the first, then those made from the image itself, then the copies by how much of
// the image they need, for an image of that shape (upright; 0 x 0 when not known).
std::vector<ConverterOutput> InMakingOrder(std::vector<ConverterOutput> outputs, SIZE image) {
    if (image.cx <= 0 || image.cy <= 0)
        image = {1, 1};
    // The share of the image's width or of its height a copy needs, whichever is more (times its area).
    const auto need = [&](const ConverterOutput& o) {
        return std::max<int64_t>(int64_t{o.width} * image.cy, int64_t{o.height} * image.cx);
    };
    std::stable_sort(outputs.begin() + std::min<size_t>(outputs.size(), 1), outputs.end(),
                     [&](const ConverterOutput& a, const ConverterOutput& b) {
                         if (a.fromImage != b.fromImage)
                             return a.fromImage;
                         return need(a) > need(b);
                     });
    return outputs;
}

// The pictures that came out over the logon screen's limit at the quality their share's first found,
// each to be made again on its own, with a quality found for it.
std::vector<std::vector<ConverterOutput>> OverTheLimit(const std::vector<std::vector<ConverterOutput>>& shares) {
    std::vector<std::vector<ConverterOutput>> again;
    for (const std::vector<ConverterOutput>& share : shares)
        for (size_t i = 1; i < share.size(); ++i)
            if (GetFileSizeByName(share[i].path) > MaxLogonPictureBytes)
                again.push_back({share[i]});
    return again;
}

// What the converter said when one of its limits stopped it.
bool HitALimit(const std::wstring& output) {
    for (const wchar_t* said : {L"exceeds user limit", L"ExceedsLimit", L"CacheResourcesExhausted",
                                L"cache resources exhausted", L"Memory allocation failed",
                                L"MemoryAllocationFailed"})
        if (output.find(said) != std::wstring::npos)
            return true;
    return false;
}

// What the converter says of a picture it could read only in part: cut short, or with damaged data.
// Other warnings leave the picture whole: an ancillary chunk it skipped, a profile it did not like, or
// bytes a camera left between the picture's data and its end.
bool SaidDamaged(const std::wstring& output) {
    for (size_t start = 0; start < output.size();) {
        size_t end = output.find(L'\n', start);
        if (end == std::wstring::npos)
            end = output.size();
        const std::wstring line = output.substr(start, end - start);
        start = end + 1;
        if (line.find(L"extraneous bytes before marker") != std::wstring::npos)
            continue;
        for (const wchar_t* said : {L"Premature end", L"premature end", L"Corrupt JPEG data", L"Read Exception",
                                    L"Not enough image data", L"Insufficient image data", L"InsufficientImageData",
                                    L"truncated", L"bytes; found"})
            if (line.find(said) != std::wstring::npos)
                return true;
    }
    return false;
}

bool RanOutOfTime(const std::wstring& output) {
    return output.find(L"TimeLimitExceeded") != std::wstring::npos ||
           output.find(L"time limit exceeded") != std::wstring::npos;
}

} // namespace

std::wstring ConverterFolder(const std::wstring& programFolder) { return programFolder + L"library"; }

std::wstring ConverterProgram(const std::wstring& programFolder) {
    return ConverterFolder(programFolder) + L"\\convert.exe";
}

std::wstring CoderPrefix(PictureFormat format) {
    // In PictureFormat's order.
    constexpr const wchar_t* kPrefixes[] = {L"", L"jpeg:", L"png:", L"gif:", L"bmp:", L"tiff:", L"webp:", L"heic:"};
    return kPrefixes[static_cast<size_t>(format)];
}

std::wstring ConverterLimits() {
    // The disk limit holds the cache of the largest picture converted; memory and map stay well inside
    // what a 32-bit process can take; the converter ends itself a minute before the program would.
    const std::wstring side = std::to_wstring(MaxConvertedSide);
    return L"-limit width " + side + L" -limit height " + side +
           L" -limit memory 768MiB -limit map 1GiB -limit disk 4GiB -limit time " +
           std::to_wstring(ConverterTimeLimit / 1000 - 60);
}

namespace {

// What tells the JPEG decoder the least it may make: a size the picture holds d times over; not knowing
// its size, the largest picture's turned as the file stores it, which gives no d too large.
std::wstring DecoderHint(const SourcePicture& picture, SIZE largest) {
    SIZE hinted = largest;
    if (picture.width > 0 && picture.height > 0) {
        const DecoderScale scale = ScaleFor(picture, hinted);
        hinted = scale.divisor > 1 ? SIZE{picture.width / scale.divisor, picture.height / scale.divisor} : SIZE{};
    } else if (picture.storedOnItsSide) {
        std::swap(hinted.cx, hinted.cy);
    }
    if (picture.format != PictureFormat::Jpeg || hinted.cx <= 0)
        return L"";
    return L" -define jpeg:size=" + std::to_wstring(hinted.cx) + L"x" + std::to_wstring(hinted.cy);
}

// Fit's bars: the average of the picture's edges, taken from a small copy of it.
constexpr wchar_t kFitBar[] = L" ( -clone 0 -scale 64x64! ( -clone 0 -crop 64x1+0+0 ) ( -clone 0 -crop 64x1+0+63 )"
                              L" ( -clone 0 -crop 1x64+0+0 -rotate 90 ) ( -clone 0 -crop 1x64+63+0 -rotate 90 )"
                              L" -delete 0 +repage -append -scale 1x1! -write mpr:bar +delete )";

// The image brought to the output's size as the placement says, by the given resizing operator.
std::wstring Shaped(const ConverterOutput& output, Placement placement, const wchar_t* resize) {
    const std::wstring size = std::to_wstring(output.width) + L"x" + std::to_wstring(output.height);
    switch (placement) {
    case Placement::Stretch:
        return std::wstring(resize) + L" \"" + size + L"!\"";
    case Placement::Fill:
        return std::wstring(resize) + L" \"" + size + L"^\" -gravity center -crop " + size + L"+0+0 +repage +gravity";
    case Placement::Fit:
        break;
    }
    return std::wstring(resize) + L" " + size + L" ( mpr:bar -scale \"" + size +
           L"!\" ) +swap -gravity center -composite +gravity";
}

} // namespace

std::wstring ConverterArguments(const std::wstring& imagePath, const std::vector<ConverterOutput>& outputs,
                                Placement placement, SourcePicture picture, JpegSize jpegSize) {
    const SIZE largest = Largest(outputs);
    // The first frame of an animation or a multi-page file, turned as its orientation tag says (before
    // -strip removes the tag), in sRGB whatever its colour space, on black where it is see-through.
    // Black by its number: a colour name makes the converter look for a colour table it does not have.
    std::wstring arguments = ConverterLimits() + DecoderHint(picture, largest) + L" \"" +
                             CoderPrefix(picture.format) + imagePath + L"[0]\" -auto-orient -colorspace sRGB -background \"#000000\" -alpha remove -strip "
                             L"-interlace Plane " +
                             (jpegSize == JpegSize::HighQuality ? L"-quality " + std::to_wstring(HighJpegQuality)
                                                                : std::wstring(L"-define jpeg:extent=250kb"));
    if (placement == Placement::Fit)
        arguments += kFitBar;
    // A copy is made from an image that covers it: cut down by averaging, or where the image may be
    // smaller, first enlarged smoothly, since averaging would repeat its pixels.
    const SIZE image = DecodedSize(picture, largest);
    const auto enlarged = [&](SIZE need) -> std::wstring {
        if (image.cx >= need.cx && image.cy >= need.cy)
            return L"";
        return L" -filter Triangle -resize \"" + std::to_wstring(need.cx) + L"x" + std::to_wstring(need.cy) +
               L"^<\" +filter";
    };
    const auto write = [&](const ConverterOutput& output, const std::wstring& before = L"") {
        return L" ( -clone 0" + before + L" " + Shaped(output, placement, output.fromImage ? L"-resize" : L"-scale") +
               L" -write \"" + output.path + L"\" +delete )";
    };
    // The copies are made from the image cut down step by step, each step to the most that the copies
    // still to make need, which their order makes the size of the next one; never before a picture made
    // from the image itself. A first picture that is a copy is then made from the image on its own.
    const bool fromImageLater =
        std::any_of(outputs.begin() + 1, outputs.end(), [](const ConverterOutput& o) { return o.fromImage; });
    SIZE copy = {0, 0}; // what the image is cut down to cover; nothing yet
    for (size_t i = 0; i < outputs.size(); ++i) {
        const ConverterOutput& output = outputs[i];
        if (i == 0 && !output.fromImage && fromImageLater) {
            arguments += write(output, enlarged({output.width, output.height}));
        } else {
            const SIZE need = Largest(outputs, true, i);
            if (!output.fromImage && (need.cx != copy.cx || need.cy != copy.cy)) {
                if (copy.cx == 0)
                    arguments += enlarged(need);
                arguments += L" -scale \"" + std::to_wstring(need.cx) + L"x" + std::to_wstring(need.cy) + L"^>\"";
                copy = need;
            }
            arguments += write(output);
        }
        // The first one's file, read back, knows its quality; a pixel of it laid under the image leaves
        // the quality with the image, and with every picture made from it (Fit's bars too, made again).
        if (i == 0 && outputs.size() > 1) {
            arguments += L" +define jpeg:extent ( -define jpeg:size=8x8 \"" + output.path +
                         L"\" +define jpeg:size -sample 1x1! ) +swap +repage -layers merge";
            if (placement == Placement::Fit)
                arguments += kFitBar;
        }
    }
    return arguments + L" null:";
}

// A picture decoded twice costs twice its memory and its converter's disk cache: one of more pixels than
// this to decode, or of unknown size, is converted by one converter alone.
constexpr int64_t kMaxPixelsDecodedTwice = 32000000;

// Each share's first, the one of most pixels, finds the quality the others take, and a picture much
// smaller than the one whose quality it takes comes out less sharp than it could. So the shares are cut
// where the larger of their spreads (the pixels of a share's first against its last's) is least.
std::vector<std::vector<ConverterOutput>> ConverterShares(const std::vector<ConverterOutput>& outputs,
                                                          const SourcePicture& picture, unsigned processors) {
    const SIZE image = DecodedSize(picture, Largest(outputs));
    const int64_t decoded = int64_t{image.cx} * image.cy;
    std::vector<ConverterOutput> sorted = outputs;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ConverterOutput& a, const ConverterOutput& b) { return Pixels(a) > Pixels(b); });
    const size_t n = sorted.size();
    if (processors < 2 || decoded <= 0 || decoded > kMaxPixelsDecodedTwice || n < 2)
        return {InMakingOrder(sorted, image)};
    const auto spread = [&](size_t from, size_t to) {
        return static_cast<double>(Pixels(sorted[from])) / static_cast<double>(Pixels(sorted[to - 1]));
    };
    size_t cut = 1;
    for (size_t i = 2; i < n; ++i)
        if (std::max(spread(0, i), spread(i, n)) < std::max(spread(0, cut), spread(cut, n)))
            cut = i;
    return {InMakingOrder({sorted.begin(), sorted.begin() + cut}, image),
            InMakingOrder({sorted.begin() + cut, sorted.end()}, image)};
}

RunResult RunConverter(const std::wstring& image, const std::wstring& programFolder,
                       const std::vector<ConverterOutput>& outputs, Placement placement, const SourcePicture& picture,
                       const std::wstring& runFolder, HANDLE cancel, JpegSize jpegSize) {
    const Sandbox sandbox(runFolder, kConverterMemory);
    if (!sandbox)
        return {};
    const ConverterInput input(image, runFolder, sandbox.Token());
    RunOptions options = ConverterOptions(programFolder, runFolder, cancel, ConverterTimeLimit, sandbox);
    const DWORD start = ::GetTickCount();
    // Started directly, by its full path, in the run's folder: no command interpreter reads its line.
    const auto convert = [&](const std::vector<std::vector<ConverterOutput>>& shares) {
        options.timeLimit = ConverterTimeLimit - std::min<DWORD>(::GetTickCount() - start, ConverterTimeLimit);
        std::vector<std::wstring> lines;
        for (std::vector<ConverterOutput> share : shares) {
            for (ConverterOutput& output : share)
                output.path = InFolder(output.path, runFolder);
            lines.push_back(ConverterArguments(InFolder(input.Path(), runFolder), share, placement, picture, jpegSize));
        }
        return RunConsolePrograms(ConverterProgram(programFolder), lines, runFolder, options);
    };
    SYSTEM_INFO system;
    ::GetSystemInfo(&system);
    const std::vector<std::vector<ConverterOutput>> shares = ConverterShares(outputs, picture, system.dwNumberOfProcessors);
    RunResult run = convert(shares);
    if (run.end == RunEnd::Finished && run.exitCode == 0 && jpegSize == JpegSize::UnderTheLogonLimit) {
        const std::vector<std::vector<ConverterOutput>> again = OverTheLimit(shares);
        if (!again.empty()) {
            const std::wstring said = run.output;
            run = convert(again);
            run.output = said + run.output;
        }
    }
    return run;
}

UserMessage ConversionFault(const RunResult& run, const std::vector<ConverterOutput>& outputs, HANDLE cancel) {
    // Ctrl+Break in a console reaches the converter too, which may then end before the run sees the cancel.
    if (run.end == RunEnd::Cancelled || (cancel && ::WaitForSingleObject(cancel, 0) == WAIT_OBJECT_0))
        return Warn(Text(IDS_CONVERSION_CANCELLED), Outcome::Cancelled);
    const bool screenPictureMade = FileExists(outputs.front().path);
    if (run.end == RunEnd::TimedOut || (!screenPictureMade && RanOutOfTime(run.output)))
        return Warn(Text(IDS_CONVERSION_TIMED_OUT, {std::to_wstring(ConverterTimeLimit / 60000)}),
                    Outcome::NotConverted);
    if (HitALimit(run.output) && !screenPictureMade)
        return Warn(Text(IDS_CONVERSION_TOO_LARGE,
                         {std::to_wstring(MaxConvertedPixels / 1000000), std::to_wstring(MaxConvertedSide)}),
                    Outcome::TooLarge);
    // A picture read only in part makes a picture all the same, and no error: a strip over grey.
    if (SaidDamaged(run.output))
        return Warn(Text(IDS_CONVERSION_DAMAGED), Outcome::NotConverted);
    const bool allMade =
        std::all_of(outputs.begin(), outputs.end(), [](const ConverterOutput& o) { return FileExists(o.path); });
    if (!allMade || run.exitCode != 0)
        return Warn(Text(IDS_CONVERSION_NOT_CONVERTED), Outcome::NotConverted);
    return GoOn();
}

std::wstring PreviewArguments(const std::wstring& image, PictureFormat format, SIZE box, const std::wstring& jpeg) {
    // Covering the box rather than fitted in it: the preview may fill the screen's shape with it, or
    // stretch it to that shape, and should not have to enlarge it first.
    const std::wstring size = std::to_wstring(box.cx) + L"x" + std::to_wstring(box.cy);
    return ConverterLimits() + L" \"" + CoderPrefix(format) + image +
           L"[0]\" -auto-orient -colorspace sRGB -background \"#000000\" -alpha remove -strip -resize \"" + size +
           L"^>\" -quality " + std::to_wstring(HighJpegQuality) + L" \"jpeg:" + jpeg + L"\"";
}

RunResult RunPreviewConverter(const std::wstring& image, PictureFormat format, const std::wstring& programFolder,
                              SIZE box, const std::wstring& jpeg, const std::wstring& runFolder, HANDLE cancel) {
    if (format == PictureFormat::Unknown)
        return {};
    const Sandbox sandbox(runFolder, kConverterMemory);
    if (!sandbox)
        return {};
    const ConverterInput input(image, runFolder, sandbox.Token());
    return RunConsoleProgram(ConverterProgram(programFolder),
                             PreviewArguments(InFolder(input.Path(), runFolder), format, box, InFolder(jpeg, runFolder)),
                             runFolder, ConverterOptions(programFolder, runFolder, cancel, PreviewTimeLimit, sandbox));
}
