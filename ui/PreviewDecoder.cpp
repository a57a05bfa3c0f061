#include "ui/PreviewDecoder.h"

#include "common/Handles.h"
#include "common/LateBound.h"
#include "common/LowRights.h"
#include "common/PictureSize.h"
#include "common/RunFolder.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>

namespace {

// What the decoder writes before the pixels.
struct PixelsHeader {
    uint32_t width, height, outcome;
};

// Room for the file, the codec's own buffers and the preview's rows, as the window held them itself.
constexpr SIZE_T kDecoderMemory = SIZE_T{1536} * 1024 * 1024;

// The whole picture file, from its start whatever this process's parent has read of it.
bool ReadWholeInput(HANDLE file, std::vector<BYTE>& bytes) {
    LARGE_INTEGER size = {}, start = {};
    if (!::GetFileSizeEx(file, &size) || size.QuadPart <= 0 || size.QuadPart > MaxPictureFile ||
        !::SetFilePointerEx(file, start, nullptr, FILE_BEGIN))
        return false;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    for (size_t done = 0; done < bytes.size();) {
        const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        DWORD got = 0;
        if (!::ReadFile(file, bytes.data() + done, want, &got, nullptr) || got == 0)
            return false;
        done += got;
    }
    return true;
}

bool WriteAll(HANDLE out, const void* data, size_t size) {
    const auto* bytes = static_cast<const BYTE*>(data);
    for (size_t done = 0; done < size;) {
        const DWORD want = static_cast<DWORD>(std::min<size_t>(size - done, 1 << 20));
        DWORD wrote = 0;
        if (!::WriteFile(out, bytes + done, want, &wrote, nullptr) || wrote == 0)
            return false;
        done += wrote;
    }
    return true;
}

bool ParseNumber(const std::wstring& text, long lowest, long highest, long& number) {
    wchar_t* end = nullptr;
    number = std::wcstol(text.c_str(), &end, 10);
    return !text.empty() && end && *end == L'\0' && number >= lowest && number <= highest;
}

bool ParseArguments(const std::vector<std::wstring>& arguments, SIZE& box, SIZE& proportions, Placement& placement) {
    long n[5] = {};
    const long highest[5] = {MaxConvertedSide, MaxConvertedSide, LONG_MAX, LONG_MAX,
                             static_cast<long>(Placement::Fit)};
    if (arguments.size() != 5)
        return false;
    for (size_t i = 0; i < 5; ++i)
        if (!ParseNumber(arguments[i], 0, highest[i], n[i]))
            return false;
    box = {n[0], n[1]};
    proportions = {n[2], n[3]};
    placement = static_cast<Placement>(n[4]);
    return true;
}

DecodedPicture NotDecoded(DecodeOutcome outcome) { return {UniqueBitmap(), outcome}; }

// The picture the decoder sent, taken as outside input: no larger than the box, every pixel there.
DecodedPicture PictureFromDecoder(const std::string& bytes, SIZE box) {
    PixelsHeader header = {};
    if (bytes.size() < sizeof(header))
        return NotDecoded(DecodeOutcome::Unreadable);
    std::memcpy(&header, bytes.data(), sizeof(header));
    if (header.outcome == static_cast<uint32_t>(DecodeOutcome::TooLarge))
        return NotDecoded(DecodeOutcome::TooLarge);
    const SIZE size = {static_cast<LONG>(header.width), static_cast<LONG>(header.height)};
    if (header.outcome != static_cast<uint32_t>(DecodeOutcome::Decoded) || header.width == 0 || header.height == 0 ||
        header.width > static_cast<uint32_t>(std::max<LONG>(box.cx, 1)) ||
        header.height > static_cast<uint32_t>(std::max<LONG>(box.cy, 1)) ||
        bytes.size() != sizeof(header) + uint64_t{header.width} * header.height * 4)
        return NotDecoded(DecodeOutcome::Unreadable);
    UniqueBitmap bitmap = BitmapOf(bytes.data() + sizeof(header), size);
    return bitmap ? DecodedPicture{std::move(bitmap), DecodeOutcome::Decoded} : NotDecoded(DecodeOutcome::Unreadable);
}

// The file's first bytes, where its header is, read through the handle the decoder gets.
std::vector<unsigned char> FileStart(HANDLE file) {
    std::vector<unsigned char> start(256 * 1024);
    DWORD got = 0;
    if (!::ReadFile(file, start.data(), static_cast<DWORD>(start.size()), &got, nullptr))
        got = 0;
    start.resize(got);
    return start;
}

} // namespace

int DecodePreviewChild(const std::vector<std::wstring>& arguments) {
    SIZE box = {}, proportions = {};
    Placement placement = Placement::Stretch;
    if (!ParseArguments(arguments, box, proportions, placement))
        return 2;
    const ComApartment com(COINIT_MULTITHREADED);
    PicturePixels picture;
    {
        std::vector<BYTE> file;
        const bool read = ReadWholeInput(::GetStdHandle(STD_INPUT_HANDLE), file);
        // Read whole: the picture's file is not held open while it is decoded, so that it can go meanwhile.
        ::CloseHandle(::GetStdHandle(STD_INPUT_HANDLE));
        if (read)
            picture = DecodePictureFile(file, box, proportions, placement);
    }
    const bool decoded = picture.outcome == DecodeOutcome::Decoded;
    const PixelsHeader header = {decoded ? static_cast<uint32_t>(picture.size.cx) : 0,
                                 decoded ? static_cast<uint32_t>(picture.size.cy) : 0,
                                 static_cast<uint32_t>(picture.outcome)};
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    return WriteAll(out, &header, sizeof(header)) &&
                   (!decoded || WriteAll(out, picture.pixels.data(), picture.pixels.size() * sizeof(DWORD)))
               ? 0
               : 1;
}

RunResult RunPreviewDecoder(UniqueKernelHandle file, SIZE box, SIZE proportions, Placement placement, HANDLE cancel,
                            const std::wstring& decoder) {
    // It reads the picture only through its standard input, and writes only into a folder of the run's
    // own: Wine's JPEG codec keeps a progressive picture's coefficients in a temporary file.
    const RunFolder folder(RunName());
    if (folder.Path().empty())
        return {};
    const Sandbox sandbox(folder.Path(), kDecoderMemory);
    if (!sandbox)
        return {};
    const std::wstring arguments = std::wstring(DecodePreviewSwitch) + L" " + std::to_wstring(box.cx) + L" " +
                                   std::to_wstring(box.cy) + L" " + std::to_wstring(proportions.cx) + L" " +
                                   std::to_wstring(proportions.cy) + L" " +
                                   std::to_wstring(static_cast<int>(placement));
    RunOptions options;
    options.cancel = cancel;
    // This program's manifest asks for administrator rights: Windows starts it with nobody's token only so.
    options.environment = {{L"__COMPAT_LAYER", L"RunAsInvoker"}, {L"TMP", folder.Path()}, {L"TEMP", folder.Path()}};
    options.sandbox = &sandbox;
    options.input = file.Release();
    options.closeInput = true;
    return RunConsoleProgram(decoder, arguments, folder.Path(), options);
}

DecodedPicture DecodePictureAsNobody(const std::wstring& path, SIZE box, SIZE proportions, Placement placement,
                                     HANDLE cancel, const std::wstring& decoder) {
    // Opened here, so that the decoder needs no right to the user's file; it may still be deleted or
    // replaced meanwhile, so that showing the installed picture never makes a restore fail.
    UniqueKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    LARGE_INTEGER size = {};
    if (!file || !::GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 || size.QuadPart > MaxPictureFile)
        return NotDecoded(DecodeOutcome::Unreadable);
    // Only the formats this program knows go to a codec; one too large to convert is not decoded at all.
    const std::vector<unsigned char> start = FileStart(file.Get());
    if (PictureFormatOf(start) == PictureFormat::Unknown)
        return NotDecoded(DecodeOutcome::Unreadable);
    const auto [width, height] = PictureSizeOf(start);
    if (TooLargeToConvert(width, height))
        return NotDecoded(DecodeOutcome::TooLarge);
    const RunResult run = RunPreviewDecoder(std::move(file), box, proportions, placement, cancel, decoder);
    if (run.end == RunEnd::Cancelled)
        return NotDecoded(DecodeOutcome::Cancelled);
    return run.end == RunEnd::Finished ? PictureFromDecoder(run.bytes, box) : NotDecoded(DecodeOutcome::Unreadable);
}
