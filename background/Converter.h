// The converter: the command that makes the logon screen's pictures from an image, its run, and what its
// output says of the pictures it made.
#pragma once

#include "common/PictureSize.h"
#include "common/Placement.h"
#include "common/ProcessRunner.h"
#include "common/UserMessage.h"

#include <windows.h>

#include <string>
#include <vector>

// The converter's folder beside the program, and the converter in it.
std::wstring ConverterFolder(const std::wstring& programFolder);
std::wstring ConverterProgram(const std::wstring& programFolder);

// What the converter may take: its own limits, which end it with a message when a picture needs more,
// and the program's, which ends it after ConverterTimeLimit whatever it does.
std::wstring ConverterLimits();
inline constexpr DWORD ConverterTimeLimit = 6 * 60 * 1000;

// A JPEG the converter writes, and its size in pixels; made from the image itself with the converter's
// best resampling (the screen's picture), or else by plain averaging from a copy cut down to the size it
// needs.
struct ConverterOutput {
    std::wstring path;
    int width, height;
    bool fromImage = true;
};
// What is known of the picture before the converter reads it: its format, which the converter is told
// rather than left to guess from the name or the content; for a JPEG, whose decoder makes the picture at
// 1/2, 3/8, 1/4 or 1/8 of its size for a fraction of the work when told the least size the pictures to
// make need, whether its file stores it on its side (by its orientation tag), which turns that size; and
// its size as stored (0 x 0 when not known), which tells the least scale that covers them and whether it
// needs enlarging.
struct SourcePicture {
    PictureFormat format = PictureFormat::Unknown;
    bool storedOnItsSide = false;
    int width = 0, height = 0;
};
// What names the format before the picture's path: "png:" and the like; nothing for an unknown format.
std::wstring CoderPrefix(PictureFormat format);
// How large the JPEGs may come out: under the Windows 7 logon screen's limit, at the best quality that
// keeps them there, or of any size at a fixed high quality, for a screen without a limit.
enum class JpegSize { UnderTheLogonLimit, HighQuality };
// The fixed quality: past it a picture grows much and looks no different on a screen.
inline constexpr int HighJpegQuality = 92;

// What the converter is given: its limits, the image, and the JPEGs to write from it, each placed on its
// size as the placement says. The image is read once for all of them. The first gets the best quality
// that keeps it under the logon screen's limit; the others are written at that quality, so it should be
// the one of most pixels. Pictures made from the image itself come next, then the copies, those that
// need the most of the image first: the copy is cut down from one to the next.
std::wstring ConverterArguments(const std::wstring& imagePath, const std::vector<ConverterOutput>& outputs,
                                Placement placement = Placement::Stretch, SourcePicture picture = {},
                                JpegSize jpegSize = JpegSize::UnderTheLogonLimit);

// Which converter makes which pictures: two at once, each a run of the pictures by size, where two
// processors can run them and the picture is small enough to decode twice (at most 32 megapixels as the
// converter decodes it); else one. Each share in the order its converter makes them (ConverterArguments).
std::vector<std::vector<ConverterOutput>> ConverterShares(const std::vector<ConverterOutput>& outputs,
                                                          const SourcePicture& picture, unsigned processors);

// Runs the converter (two at once where that is quicker) to write the outputs, the screen's picture
// first, from the image; under the logon screen's limit, any picture that came out over it is made again on
// its own. The converter runs as nobody (Sandbox) in runFolder, a folder made for the run, which holds its
// pixel cache; it ends when cancel is set.
RunResult RunConverter(const std::wstring& image, const std::wstring& programFolder,
                       const std::vector<ConverterOutput>& outputs, Placement placement, const SourcePicture& picture,
                       const std::wstring& runFolder, HANDLE cancel, JpegSize jpegSize = JpegSize::UnderTheLogonLimit);
// Why the run did not make every picture whole, as said to the user; GoOn() when it did.
UserMessage ConversionFault(const RunResult& run, const std::vector<ConverterOutput>& outputs, HANDLE cancel);

// A preview of a picture the system's codecs cannot read: the converter, with the rules of an install
// and without administrators' rights, writes its first frame upright, on black, as a JPEG large enough to
// cover the box, which the system's JPEG codec reads. The run ends when cancel is set, or after
// PreviewTimeLimit.
inline constexpr DWORD PreviewTimeLimit = 60 * 1000;
std::wstring PreviewArguments(const std::wstring& image, PictureFormat format, SIZE box, const std::wstring& jpeg);
RunResult RunPreviewConverter(const std::wstring& image, PictureFormat format, const std::wstring& programFolder,
                              SIZE box, const std::wstring& jpeg, const std::wstring& runFolder, HANDLE cancel);
