// Decodes a picture for the preview as nobody: the parent's side opens the file and reads the picture's
// pixels back; the child's side, this program started with the hidden switch, decodes it in a sandbox.
#pragma once

#include "common/Files.h"
#include "common/Placement.h"
#include "common/ProcessRunner.h"
#include "ui/Picture.h"

#include <windows.h>

#include <string>
#include <vector>

// The switch that makes this program the preview's decoder, followed by the box's width and height, the
// proportions' width and height and the placement's number.
inline constexpr wchar_t DecodePreviewSwitch[] = L"/decode-preview";

// The child's side, given what follows the switch: decodes the picture file that is its standard input
// and writes the preview's pixels to its standard output. Returns the process's exit code.
int DecodePreviewChild(const std::vector<std::wstring>& arguments);

// Runs the decoder program as nobody on the open file, which becomes its standard input; the file is
// closed here once the decoder has started, which alone holds it then.
RunResult RunPreviewDecoder(UniqueKernelHandle file, SIZE box, SIZE proportions, Placement placement, HANDLE cancel,
                            const std::wstring& decoder);

// DecodePicture, with the decoding in a sandboxed process: this process opens the file and reads no
// more than its header. The decoding ends soon after `cancel` (an event) is set.
DecodedPicture DecodePictureAsNobody(const std::wstring& path, SIZE box, SIZE proportions, Placement placement,
                                     HANDLE cancel, const std::wstring& decoder = GetProgramPath());
