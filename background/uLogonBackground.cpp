#include "background/uLogonBackground.h"

#include "common/PictureSize.h"
#include "background/uConsoleCommand.h"
#include "background/uLogonState.h"
#include "common/Handles.h"
#include "common/Screen.h"
#include "common/uMessages.h"
#include "common/uRegistryFunctions.h"

#include <algorithm>
#include <vector>

namespace {

// cmd.exe expands %name% even inside quotes and has no escape for "%" that every cmd honours, so an
// image whose path holds one reaches the converter as a link (or copy) under a plain temporary name.
class ConverterInput {
public:
    ConverterInput(const std::wstring& image, const std::wstring& folder) : path_(image) {
        if (image.find(L'%') == std::wstring::npos)
            return;
        // The converter may go by the extension; keep it when it is plain.
        const size_t dot = image.find_last_of(L"\\.");
        std::wstring extension = image[dot] == L'.' ? image.substr(dot) : L"";
        if (extension.find_first_not_of(L".abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") !=
            std::wstring::npos)
            extension.clear();
        staged_ = folder + L"000wallpapersource" + extension;
        ::DeleteFileW(staged_.c_str());
        if (::CreateHardLinkW(staged_.c_str(), image.c_str(), nullptr) ||
            ::CopyFileW(image.c_str(), staged_.c_str(), FALSE))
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

std::wstring FullPath(const std::wstring& path) {
    if (path.empty())
        return {};
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (n == 0)
            return {};
        if (n < buffer.size())
            return std::wstring(buffer.data(), n);
        buffer.resize(n);
    }
}

// A name of this run's own, unique among the runs on the machine while it lasts.
std::wstring RunName() {
    static LONG serial = 0;
    return std::to_wstring(::GetCurrentProcessId()) + L"." + std::to_wstring(::InterlockedIncrement(&serial));
}

// Puts new files in place of old ones and removes others, all or none. Each new file is first copied
// beside its target, and each old one moved aside there, so that until the last step any failure can
// put every old file back. A read-only file is an administrator's, and a folder in a file's place is no
// file to replace: either stays, and nothing changes.
bool PutInPlace(const std::vector<std::pair<std::wstring, std::wstring>>& sourcesAndTargets,
                const std::vector<std::wstring>& removed, const std::wstring& runName) {
    const std::wstring staged = L"." + runName + L".new", aside = L"." + runName + L".old";
    std::vector<std::wstring> copied, movedAside, placed;
    const auto undo = [&] {
        for (const std::wstring& target : placed)
            ::DeleteFileW(target.c_str());
        for (const std::wstring& target : movedAside)
            ::MoveFileExW((target + aside).c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
        for (const std::wstring& target : copied)
            ::DeleteFileW((target + staged).c_str());
        return false;
    };
    for (const auto& [source, target] : sourcesAndTargets) {
        if (!::CopyFileW(source.c_str(), (target + staged).c_str(), FALSE))
            return undo();
        copied.push_back(target);
    }
    std::vector<std::wstring> old = removed;
    for (const auto& pair : sourcesAndTargets)
        old.push_back(pair.second);
    for (const std::wstring& target : old) {
        const DWORD attributes = ::GetFileAttributesW(target.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            continue;
        if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY) ||
            !::MoveFileExW(target.c_str(), (target + aside).c_str(), MOVEFILE_WRITE_THROUGH))
            return undo();
        movedAside.push_back(target);
    }
    for (const std::wstring& target : copied) {
        if (!::MoveFileExW((target + staged).c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
            return undo();
        placed.push_back(target);
    }
    for (const std::wstring& target : movedAside)
        ::DeleteFileW((target + aside).c_str());
    return true;
}

// cmd.exe cannot enter a UNC folder (it would stay elsewhere and find another "convert" on the search
// path), and it expands %name% anywhere in its line. Where either would change the command, the
// converter is started directly, by its full path, from the temporary folder.
bool CmdRunsTheCommandAsWritten(const std::wstring& programFolder) {
    return programFolder.rfind(L"\\\\", 0) != 0 && programFolder.find(L'%') == std::wstring::npos &&
           GetTempDir().find(L'%') == std::wstring::npos;
}

// A path in the temporary folder as a name relative to it; any other path as it is.
std::wstring InTempFolder(const std::wstring& path) {
    const std::wstring temp = GetTempDir();
    return path.rfind(temp, 0) == 0 ? path.substr(temp.size()) : path;
}

// One install or restore at a time on the machine, whoever starts it: the window, a script, another
// user's session.
class InstallLock {
public:
    InstallLock() : mutex_(::CreateMutexW(nullptr, FALSE, L"Global\\Brisvane.LogonBackground")) {}
    ~InstallLock() {
        if (owned_)
            ::ReleaseMutex(mutex_.Get());
    }
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;

    // Waits for the other runs to end; false when cancelled first. Without a lock (the system would
    // not make it) the run goes on: its files are its own all the same.
    bool Take(const InstallWatch& watch) {
        if (!mutex_)
            return true;
        DWORD now = ::WaitForSingleObject(mutex_.Get(), 0);
        if (now != WAIT_OBJECT_0 && now != WAIT_ABANDONED) {
            if (watch.stage)
                watch.stage(InstallStage::WaitingForAnother);
            const int signalled = WaitProcessingMessages({mutex_.Get(), watch.cancel});
            if (signalled == 1)
                return false;
            now = signalled == 0 ? WAIT_OBJECT_0 : WAIT_FAILED;
        }
        owned_ = now == WAIT_OBJECT_0 || now == WAIT_ABANDONED;
        return true;
    }

private:
    UniqueKernelHandle mutex_;
    bool owned_ = false;
};

// A folder of the run's own in the temporary folder, for the converter's picture, its pixel cache and
// a staged input; removed with all in it when the run ends. Folders that runs of ended programs left
// behind go too.
class RunFolder {
public:
    explicit RunFolder(const std::wstring& runName) : path_(GetTempDir() + kPrefix + runName + L"\\") {
        RemoveLeftBehind();
        RemoveFolderTree(path_);
        ::CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~RunFolder() { RemoveFolderTree(path_); }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::wstring& Path() const { return path_; }

private:
    static constexpr wchar_t kPrefix[] = L"Brisvane.";

    static void RemoveLeftBehind() {
        WIN32_FIND_DATAW data;
        UniqueFind find(::FindFirstFileW((GetTempDir() + kPrefix + L"*").c_str(), &data));
        for (bool more = static_cast<bool>(find); more; more = ::FindNextFileW(find.Get(), &data)) {
            const DWORD process = wcstoul(data.cFileName + std::size(kPrefix) - 1, nullptr, 10);
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || process == 0)
                continue;
            const UniqueKernelHandle running(::OpenProcess(SYNCHRONIZE, FALSE, process));
            if (!running && ::GetLastError() == ERROR_INVALID_PARAMETER) // no such process
                RemoveFolderTree(GetTempDir() + data.cFileName);
        }
    }

    std::wstring path_;
};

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
    if (!picture.jpeg)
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

// A picture decoded twice costs twice its memory and its converter's disk cache: one of more pixels than
// this to decode, or of unknown size, is converted by one converter alone.
constexpr int64_t kMaxPixelsDecodedTwice = 32000000;

// Two converters at once where two processors can run them, each with a run of the pictures by size:
// each run's first, the one of most pixels, finds the quality the others take, and a picture much
// smaller than the one whose quality it takes comes out less sharp than it could. So the runs are cut
// where the larger of their spreads (the pixels of a run's first against its last's) is least.
std::vector<std::vector<ConverterOutput>> ConverterShares(const std::vector<ConverterOutput>& outputs,
                                                          const SourcePicture& picture) {
    const SIZE image = DecodedSize(picture, Largest(outputs));
    const int64_t decoded = int64_t{image.cx} * image.cy;
    std::vector<ConverterOutput> sorted = outputs;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ConverterOutput& a, const ConverterOutput& b) { return Pixels(a) > Pixels(b); });
    SYSTEM_INFO system;
    ::GetSystemInfo(&system);
    const size_t n = sorted.size();
    if (system.dwNumberOfProcessors < 2 || decoded <= 0 || decoded > kMaxPixelsDecodedTwice || n < 2)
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

bool SetLogonBackgroundSwitch(bool on) {
    return RegWriteInteger(HKEY_LOCAL_MACHINE, LogonBackgroundKey, LogonBackgroundValue, on ? 1 : 0,
                           LogonBackgroundView);
}

std::wstring ConvertedImageFile() { return GetTempDir() + L"000wallpapernew.jpg"; }

std::wstring ConverterFolder(const std::wstring& programFolder) { return programFolder + L"library"; }

std::wstring ConverterLimits() {
    // The disk limit holds the cache of the largest picture converted; memory and map stay well inside
    // what a 32-bit process can take; the converter ends itself a minute before the program would.
    const std::wstring side = std::to_wstring(MaxConvertedSide);
    return L"-limit width " + side + L" -limit height " + side +
           L" -limit memory 768MiB -limit map 1GiB -limit disk 4GiB -limit time " +
           std::to_wstring(ConverterTimeLimit / 1000 - 60);
}

std::wstring ConverterArguments(const std::wstring& imagePath, const std::vector<ConverterOutput>& outputs,
                                Placement placement, SourcePicture picture) {
    // A size the picture holds d times over; not knowing its size, the largest picture's turned as the file
    // stores it, which gives no d too large.
    const SIZE largest = Largest(outputs);
    std::wstring hint;
    SIZE hinted = largest;
    if (picture.width > 0 && picture.height > 0) {
        const DecoderScale scale = ScaleFor(picture, hinted);
        hinted = scale.divisor > 1 ? SIZE{picture.width / scale.divisor, picture.height / scale.divisor} : SIZE{};
    } else if (picture.storedOnItsSide) {
        std::swap(hinted.cx, hinted.cy);
    }
    if (picture.jpeg && hinted.cx > 0)
        hint = L" -define jpeg:size=" + std::to_wstring(hinted.cx) + L"x" + std::to_wstring(hinted.cy);
    // The first frame of an animation or a multi-page file, turned as its orientation tag says (before
    // -strip removes the tag), in sRGB whatever its colour space, on black where it is see-through.
    // Black by its number: a colour name makes the converter look for a colour table it does not have.
    std::wstring arguments = ConverterLimits() + hint + L" \"" + imagePath +
                             L"[0]\" -auto-orient -colorspace sRGB -background \"#000000\" -alpha remove -strip "
                             L"-interlace Plane -define jpeg:extent=250kb";
    // Fit's bars: the average of the picture's edges, taken from a small copy of it.
    const std::wstring bar = L" ( -clone 0 -scale 64x64! ( -clone 0 -crop 64x1+0+0 ) ( -clone 0 -crop 64x1+0+63 )"
                             L" ( -clone 0 -crop 1x64+0+0 -rotate 90 ) ( -clone 0 -crop 1x64+63+0 -rotate 90 )"
                             L" -delete 0 +repage -append -scale 1x1! -write mpr:bar +delete )";
    if (placement == Placement::Fit)
        arguments += bar;
    const auto shaped = [&](const ConverterOutput& output, const wchar_t* resize) {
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
    };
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
        return L" ( -clone 0" + before + L" " + shaped(output, output.fromImage ? L"-resize" : L"-scale") +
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
                arguments += bar;
        }
    }
    return arguments + L" null:";
}

std::wstring BuildConverterCommand(const std::wstring& programFolder, const std::wstring& imagePath,
                                   const std::vector<ConverterOutput>& outputs, Placement placement,
                                   SourcePicture picture) {
    return L"cd \"" + ConverterFolder(programFolder) + L"\" &convert " +
           ConverterArguments(imagePath, outputs, placement, picture);
}

std::wstring ImageFileFromBox(const std::wstring& fileBoxText) {
    // Explorer's "Copy as path" puts the path in double quotes.
    std::wstring text = Trim(fileBoxText);
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"')
        text = Trim(text.substr(1, text.size() - 2));
    return FullPath(text);
}

UserMessage InstallLogonBackground(const std::wstring& fileBoxText, const std::wstring& programFolder,
                                   const InstallWatch& watch, const PictureChoice& choice) {
    const std::wstring kNotConverted = L"Failed to convert the image to JPG format in temp folder.";
    const std::wstring kLimits = L"pictures of up to " + std::to_wstring(MaxConvertedPixels / 1000000) +
                                 L" megapixels and " + std::to_wstring(MaxConvertedSide) +
                                 L" pixels a side can be converted.";
    // Resolved once, so the file tested is the file converted.
    const std::wstring image = ImageFileFromBox(fileBoxText);
    if (image.empty() || !FileExists(image))
        return Warn(L"The image file does not exist.", Outcome::NoSuchFile);

    std::wstring backgrounds = LogonBackgroundsFolder();
    backgrounds.pop_back(); // without its closing backslash
    const std::wstring info = backgrounds.substr(0, backgrounds.find_last_of(L'\\'));
    ::CreateDirectoryW(info.c_str(), nullptr);
    ::CreateDirectoryW(backgrounds.c_str(), nullptr);
    if (!DirectoryExists(backgrounds))
        return Warn(L"Unable to create the directory " + AsTheUserKnowsIt(backgrounds), Outcome::FolderNotMade);

    // Without it, cmd would run whatever else is called "convert" on the search path (on Windows, the
    // tool that converts a drive's file system).
    const std::wstring converter = ConverterFolder(programFolder) + L"\\convert.exe";
    if (!FileExists(converter))
        return Warn(kNotConverted, Outcome::NotConverted);

    // A picture far too large is refused before the converter spends minutes and gigabytes on it.
    const std::vector<unsigned char> header = PictureFileStart(image);
    const auto [pictureWidth, pictureHeight] = PictureSizeOf(header);
    if (TooLargeToConvert(pictureWidth, pictureHeight))
        return Warn(L"The picture is " + std::to_wstring(pictureWidth) + L" x " + std::to_wstring(pictureHeight) +
                        L" pixels, too large to convert: " + kLimits,
                    Outcome::TooLarge);

    InstallLock lock;
    if (!lock.Take(watch))
        return Warn(L"The conversion was cancelled.", Outcome::Cancelled);
    const std::wstring runName = RunName();
    const RunFolder folder(runName);
    const std::wstring converted = folder.Path() + L"000wallpapernew.jpg";
    ::DeleteFileW(ConvertedImageFile().c_str());
    // The screen's picture first; then one for each shape, unless a picture of that name that the program
    // did not write is there: that one is the user's, to set aside or not.
    const auto [width, height] = PrimaryScreenPixels();
    std::vector<ConverterOutput> outputs = {{converted, width, height}};
    const WrittenPictureList written = WrittenPictures();
    std::vector<std::wstring> shapesNoLongerWanted;
    for (const ShapePicture& shape : ShapePictures) {
        const std::wstring target = LogonBackgroundsFolder() + shape.name;
        const bool ours = IsWrittenPicture(written, shape.name, GetFileSizeByName(target));
        if (choice.allShapes && (ours || !FileExists(target)))
            outputs.push_back({folder.Path() + shape.name, shape.width, shape.height, false});
        else if (!choice.allShapes && ours)
            shapesNoLongerWanted.push_back(target);
    }
    if (watch.stage)
        watch.stage(InstallStage::Converting);
    const SourcePicture picture = {IsJpeg(header), ExifOrientation(header) >= 5, pictureWidth, pictureHeight};
    RunResult run;
    {
        const ConverterInput input(image, folder.Path());
        // The converter's pixel cache goes into the run's folder, which goes whatever happens.
        RunOptions options{watch.cancel, ConverterTimeLimit,
                           {{L"MAGICK_TEMPORARY_PATH", folder.Path()}, {L"TMP", folder.Path()}, {L"TEMP", folder.Path()}}};
        const DWORD start = ::GetTickCount();
        const auto convert = [&](const std::vector<std::vector<ConverterOutput>>& shares) {
            options.timeLimit = ConverterTimeLimit - std::min<DWORD>(::GetTickCount() - start, ConverterTimeLimit);
            std::vector<std::wstring> lines;
            if (CmdRunsTheCommandAsWritten(programFolder)) {
                for (const std::vector<ConverterOutput>& share : shares)
                    lines.push_back(BuildConverterCommand(programFolder, input.Path(), share, choice.placement, picture));
                return RunConsoleCommands(lines, programFolder, options);
            }
            for (std::vector<ConverterOutput> share : shares) {
                for (ConverterOutput& output : share)
                    output.path = InTempFolder(output.path);
                lines.push_back(ConverterArguments(InTempFolder(input.Path()), share, choice.placement, picture));
            }
            return RunConsolePrograms(converter, lines, GetTempDir(), options);
        };
        const std::vector<std::vector<ConverterOutput>> shares =
            ConverterShares(outputs, picture);
        run = convert(shares);
        if (run.end == RunEnd::Finished && run.exitCode == 0) {
            const std::vector<std::vector<ConverterOutput>> again = OverTheLimit(shares);
            if (!again.empty()) {
                const std::wstring said = run.output;
                run = convert(again);
                run.output = said + run.output;
            }
        }
    }

    // The installed background stays untouched until a new one has passed every check.
    const std::wstring kTooLong = L"The conversion took more than " + std::to_wstring(ConverterTimeLimit / 60000) +
                                  L" minutes and was stopped.";
    // Ctrl+Break in a console reaches the converter too, which may then end before the run sees the cancel.
    if (run.end == RunEnd::Cancelled || (watch.cancel && ::WaitForSingleObject(watch.cancel, 0) == WAIT_OBJECT_0))
        return Warn(L"The conversion was cancelled.", Outcome::Cancelled);
    if (run.end == RunEnd::TimedOut || (!FileExists(converted) && RanOutOfTime(run.output)))
        return Warn(kTooLong, Outcome::NotConverted);
    if (HitALimit(run.output) && !FileExists(converted))
        return Warn(L"The picture is too large to convert: " + kLimits, Outcome::TooLarge);
    // A picture read only in part makes a picture all the same, and no error: a strip over grey.
    if (SaidDamaged(run.output))
        return Warn(L"The image file is damaged or incomplete.", Outcome::NotConverted);
    const auto converterWrote = [&] {
        return std::all_of(outputs.begin(), outputs.end(), [](const ConverterOutput& o) { return FileExists(o.path); });
    };
    if (!converterWrote() || run.exitCode != 0)
        return Warn(kNotConverted, Outcome::NotConverted);
    // The last conversion stays in the temporary folder, where it always was.
    ::CopyFileW(converted.c_str(), ConvertedImageFile().c_str(), FALSE);
    std::vector<std::pair<std::wstring, std::wstring>> placed;
    WrittenPictureList nowWritten;
    for (const ConverterOutput& output : outputs) {
        const int64_t bytes = GetFileSizeByName(output.path);
        if (bytes > MaxLogonPictureBytes)
            return Warn(L"The converted image file is too big, the limit is 256 KB.", Outcome::TooBig);
        const std::wstring name = output.path.substr(output.path.find_last_of(L'\\') + 1);
        if (output.path == converted) {
            placed.emplace_back(output.path, LogonBackgroundFile());
        } else {
            placed.emplace_back(output.path, LogonBackgroundsFolder() + name);
            nowWritten[name] = bytes;
        }
    }
    const std::wstring kNotSaved = L"Failed to saved the new Windows logon background.";
    if (!SetLogonBackgroundSwitch(true))
        return Warn(kNotSaved, Outcome::RegistryError);
    // Recorded first: a picture the program wrote is never left unrecorded. A failed placing puts the
    // old record back with the old pictures.
    if (nowWritten != written && !RecordWrittenPictures(nowWritten))
        return Warn(kNotSaved, Outcome::RegistryError);
    if (!PutInPlace(placed, shapesNoLongerWanted, runName)) {
        RecordWrittenPictures(written);
        return Warn(kNotSaved, Outcome::NotSaved);
    }
    std::wstring saved = L"The new Windows logon background has been saved successfully.";
    // Saved all the same, but a policy that turns the custom background off keeps the logon screen from
    // showing it: that is said too, in the state's own sentence. Only the policy is read for it.
    if (RegReadDword(HKEY_LOCAL_MACHINE, LogonBackgroundPolicyKey, LogonBackgroundPolicyValue, LogonBackgroundView) ==
        DWORD{0}) {
        LogonBackgroundState policyOff;
        policyOff.policy = false;
        for (const IgnoredReason& reason : ReasonsItMayBeIgnored(policyOff))
            if (reason.kind == ReasonKind::Policy)
                saved += L"\n" + reason.text;
    }
    return Inform(saved);
}

UserMessage RestoreLogonBackground(const InstallWatch& watch) {
    InstallLock lock;
    if (!lock.Take(watch))
        return Warn(L"The restore was cancelled.", Outcome::Cancelled);
    const bool switchedOff = SetLogonBackgroundSwitch(false);
    // The installed picture, and the pictures for every screen shape the program wrote that are still as
    // it wrote them; whatever else is there stays.
    std::vector<std::wstring> files = {LogonBackgroundFile()};
    const WrittenPictureList written = WrittenPictures();
    for (const auto& [name, bytes] : written)
        if (GetFileSizeByName(LogonBackgroundsFolder() + name) == bytes)
            files.push_back(LogonBackgroundsFolder() + name);
    std::vector<std::wstring> kept;
    for (const std::wstring& file : files)
        if (FileExists(file) && !::DeleteFileW(file.c_str()))
            kept.push_back(file);
    if (kept.empty())
        RecordWrittenPictures({});
    if (switchedOff && kept.empty())
        return Inform(L"The original logon background has been restored.");
    std::wstring text = L"The original logon background could not be fully restored.";
    if (!switchedOff)
        text += L"\nThe custom background could not be switched off: the registry key HKEY_LOCAL_MACHINE\\" +
                std::wstring(LogonBackgroundKey) + L" can be neither opened nor created.";
    for (const std::wstring& file : kept)
        text += L"\nThe file " + AsTheUserKnowsIt(file) + L" could not be deleted.";
    return Warn(text, switchedOff ? Outcome::NotSaved : Outcome::RegistryError);
}
