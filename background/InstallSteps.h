// Installing an image behind the sign-in, and restoring the stock picture: on Windows 7 as the logon
// screen's custom background, on Windows 10 and 11 as the lock screen of every user.
#pragma once

#include "background/Converter.h"
#include "background/LogonLocations.h"
#include "background/Target.h"
#include "common/Files.h"
#include "common/PictureSize.h"
#include "common/Placement.h"
#include "common/UserMessage.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// The converter's JPEG in the temporary folder.
std::wstring ConvertedImageFile();

// The image the file box names: its text without surrounding blanks and double quotes, as a full path;
// empty for none.
std::wstring ImageFileFromBox(const std::wstring& fileBoxText);

// The steps of an install or a restore that may take long.
enum class InstallStage { WaitingForAnother, Converting };
// How a caller follows a long install or restore, and stops it.
struct InstallWatch {
    HANDLE cancel = nullptr; // an event: once set, the converter and any wait end, and nothing changes
    std::function<void(InstallStage)> stage; // told as each long step begins
};

// Converts the image named in the file box and installs it, after any other install or restore on the
// machine has ended. A refused registry write ends it with the registry's text (Icon::Error).
UserMessage InstallLogonBackground(const std::wstring& fileBoxText,
                                   const std::wstring& programFolder = GetProgramFolder(),
                                   const InstallWatch& watch = {}, const PictureChoice& choice = {});
// Switches the custom background off and removes the installed file and the pictures for every screen
// shape the program wrote, after any other install or restore
// on the machine has ended. A refused registry write ends it, as it does an install.
UserMessage RestoreLogonBackground(const InstallWatch& watch = {});
