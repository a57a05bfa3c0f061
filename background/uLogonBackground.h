// Installing an image as the Windows 7 logon background, and restoring the stock one.
#pragma once

#include "background/LogonLocations.h"
#include "common/UserMessage.h"
#include "common/uFunctions.h"

#include <string>

// The converter's JPEG in the temporary folder, and the converter's folder beside the program.
std::wstring ConvertedImageFile();
std::wstring ConverterFolder(const std::wstring& programFolder);

// The image the file box names: its text without surrounding blanks, as a full path; empty for none.
std::wstring ImageFileFromBox(const std::wstring& fileBoxText);

// What the converter is given: the image, the screen's size and the JPEG to write.
std::wstring ConverterArguments(const std::wstring& imagePath, int width, int height, const std::wstring& output);
// The converter command run by cmd.exe, for an image given by its full path.
std::wstring BuildConverterCommand(const std::wstring& programFolder, const std::wstring& imagePath, int width,
                                   int height);

// Sets OEMBackground, and nothing else; false when its key can be neither opened nor created.
// Registry errors are raised.
bool SetLogonBackgroundSwitch(bool on);

// Converts the image named in the file box and installs it. Registry errors are raised.
UserMessage InstallLogonBackground(const std::wstring& fileBoxText,
                                   const std::wstring& programFolder = GetProgramFolder());
// Switches the custom background off and removes the installed file. Registry errors are raised.
UserMessage RestoreLogonBackground();
