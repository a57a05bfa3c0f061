// What an administrator sets for Brisvane through Group Policy: the computer's policies under
// HKEY_LOCAL_MACHINE\Software\Policies\Quillmoth\Brisvane, as the administrative template
// (PolicyDefinitions\Brisvane.admx) writes them. A policy wins over the user's choice; the window and
// the command line say so and leave what it sets alone.
#pragma once

#include "background/Rotation.h"
#include "common/Placement.h"
#include "common/UserMessage.h"

#include <optional>
#include <string>

// The policies' key and value names: the template names the same.
namespace policy {
inline constexpr wchar_t Key[] = L"Software\\Policies\\Quillmoth\\Brisvane";
inline constexpr wchar_t Picture[] = L"Picture"; // REG_SZ or REG_EXPAND_SZ: a local or UNC path
inline constexpr wchar_t Placement[] = L"Placement"; // REG_DWORD: 0 stretch, 1 fill, 2 fit
inline constexpr wchar_t AllShapes[] = L"PicturesForAllShapes"; // REG_DWORD: 1 on, 0 off
inline constexpr wchar_t SharpSignIn[] = L"SharpSignIn"; // REG_DWORD: 1 sharp, 0 blurred
inline constexpr wchar_t RotationFolder[] = L"RotationFolder"; // REG_SZ or REG_EXPAND_SZ
inline constexpr wchar_t RotationOrder[] = L"RotationOrder"; // REG_DWORD: 0 by name, 1 shuffled
inline constexpr wchar_t CheckForUpdates[] = L"CheckForUpdates"; // REG_DWORD: 1 on, 0 off
} // namespace policy

struct Policies {
    std::wstring picture; // environment strings expanded; empty: no policy sets it
    Placement placement = Placement::Stretch; // with the picture
    std::optional<bool> allShapes; // Windows 7: a picture for every screen shape too
    std::optional<bool> sharpSignIn; // Windows 10 1903 and later: the sign-in screen without its blur
    std::wstring rotationFolder; // empty: none; a picture set wins over it
    RotationOrder rotationOrder = RotationOrder::ByName;
    std::optional<bool> checkForUpdates; // off: no menu item, no request to the network

    // A policy decides the logon picture: Apply, Restore and the rotation are the organisation's.
    bool SetsPicture() const { return !picture.empty() || !rotationFolder.empty(); }
    bool SetsRotation() const { return picture.empty() && !rotationFolder.empty(); }
};

// What the policies say now. Values of another type, or numbers out of range, set nothing.
Policies ReadPolicies();

// The user's choice of how a picture is made, with what the policies set in its place.
PictureChoice PolicyChoice(const Policies& policies, PictureChoice choice);

// The band's and /status's line while a policy sets the picture: "Set by your organisation: <picture>"
// (or the rotation's folder); empty when none does.
std::wstring SetByOrganisationLine(const Policies& policies);

// What a control a policy sets says beside it, in the language spoken when a window description takes it
// as its text (`.text = SetByPolicyReason`).
struct SetByPolicyText {
    operator std::wstring() const;
};
inline constexpr SetByPolicyText SetByPolicyReason{};

// A command the policies decide, refused: the sentence, with Outcome::SetByPolicy. `command` is the
// switch as typed ("/apply").
UserMessage RefusedByPolicy(const std::wstring& command);
