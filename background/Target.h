// Where an install puts its pictures, one kind for each Windows it serves: the folder, the pictures it
// makes and how, putting them in place all or nothing, and taking them back.
#pragma once

#include "background/Converter.h"
#include "common/Placement.h"
#include "common/UserMessage.h"
#include "common/WindowsVersion.h"

#include <memory>
#include <string>
#include <vector>

// The screen's picture, as the converter writes it in the run's folder and as it stays in the working
// folder.
inline constexpr wchar_t ConvertedName[] = L"000wallpapernew.jpg";

// What an install makes: the picture placed on the screen, and with allShapes one for each screen shape
// the logon screen knows (ShapePictures), placed alike.
struct PictureChoice {
    Placement placement = Placement::Stretch;
    bool allShapes = false; // Windows 7 only
    bool sharpSignIn = false; // Windows 10 1903 and later: the sign-in screen without its blur
};

// One install's or one restore's target, used for one run.
class Target {
public:
    virtual ~Target() = default;
    // The folder the pictures go to, made where it is missing.
    virtual UserMessage MakeFolder() const = 0;
    // The pictures to make in the run's folder, the screen's first, as the machine is now; the target
    // keeps the plan for PutInPlace.
    virtual const std::vector<ConverterOutput>& Plan(const std::wstring& runFolder) = 0;
    // How large the converter may make them.
    virtual JpegSize Format() const = 0;
    // Puts the pictures made in place of those before, with the registry values that show them, all or
    // nothing. runName names the files staged on the way.
    virtual UserMessage PutInPlace(const std::wstring& runName) = 0;
    // Takes back what installs wrote, and only that.
    virtual UserMessage Restore() = 0;
};

// The target of a kind of Windows; nothing where the program does not serve its logon screen.
std::unique_ptr<Target> TargetFor(LogonTarget where, const PictureChoice& choice = {});
