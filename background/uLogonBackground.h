// Installing an image as the Windows 7 logon background, and restoring the stock one.
#pragma once

#include "background/LogonLocations.h"
#include "common/PictureSize.h"
#include "common/Placement.h"
#include "common/UserMessage.h"
#include "common/uFunctions.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The converter's JPEG in the temporary folder, and the converter's folder beside the program.
std::wstring ConvertedImageFile();
std::wstring ConverterFolder(const std::wstring& programFolder);

// The image the file box names: its text without surrounding blanks and double quotes, as a full path;
// empty for none.
std::wstring ImageFileFromBox(const std::wstring& fileBoxText);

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
// What is known of the picture before the converter reads it: whether it is a JPEG, whose decoder makes
// the picture at 1/2, 3/8, 1/4 or 1/8 of its size for a fraction of the work when told the least size the
// pictures to make need; whether its file stores it on its side (by its orientation tag), which turns
// that size; and its size as stored (0 x 0 when not known), which tells the least scale that covers them
// and whether it needs enlarging.
struct SourcePicture {
    bool jpeg = false;
    bool storedOnItsSide = false;
    int width = 0, height = 0;
};
// What the converter is given: its limits, the image, and the JPEGs to write from it, each placed on its
// size as the placement says. The image is read once for all of them. The first gets the best quality
// that keeps it under the logon screen's limit; the others are written at that quality, so it should be
// the one of most pixels. Pictures made from the image itself come next, then the copies, those that
// need the most of the image first: the copy is cut down from one to the next.
std::wstring ConverterArguments(const std::wstring& imagePath, const std::vector<ConverterOutput>& outputs,
                                Placement placement = Placement::Stretch, SourcePicture picture = {});
// The converter command run by cmd.exe, for an image given by its full path.
std::wstring BuildConverterCommand(const std::wstring& programFolder, const std::wstring& imagePath,
                                   const std::vector<ConverterOutput>& outputs, Placement placement = Placement::Stretch,
                                   SourcePicture picture = {});

// What an install makes: the picture placed on the screen, and with allShapes one for each screen shape
// the logon screen knows (ShapePictures), placed alike.
struct PictureChoice {
    Placement placement = Placement::Stretch;
    bool allShapes = false;
};

// The steps of an install or a restore that may take long.
enum class InstallStage { WaitingForAnother, Converting };
// How a caller follows a long install or restore, and stops it.
struct InstallWatch {
    HANDLE cancel = nullptr; // an event: once set, the converter and any wait end, and nothing changes
    std::function<void(InstallStage)> stage; // told as each long step begins
};

// Sets OEMBackground, and nothing else; false when its key can be neither opened nor created.
// Registry errors are raised.
bool SetLogonBackgroundSwitch(bool on);

// Converts the image named in the file box and installs it, after any other install or restore on the
// machine has ended. Registry errors are raised.
UserMessage InstallLogonBackground(const std::wstring& fileBoxText,
                                   const std::wstring& programFolder = GetProgramFolder(),
                                   const InstallWatch& watch = {}, const PictureChoice& choice = {});
// Switches the custom background off and removes the installed file and the pictures for every screen
// shape the program wrote, after any other install or restore
// on the machine has ended. Registry errors are raised.
UserMessage RestoreLogonBackground(const InstallWatch& watch = {});
