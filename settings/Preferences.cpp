#include "settings/Preferences.h"


#include <windows.h>

const std::wstring SettingsKey = ProductKey;

TPreferences Preferences;

namespace {

const wchar_t kNotifyValue[] = L"cbxNotifyOnNewVersion";
const wchar_t kPlacementValue[] = L"Placement"; // 0 stretch, 1 fill, 2 fit
const wchar_t kAllShapesValue[] = L"PicturesForAllShapes";
const wchar_t kSharpSignInValue[] = L"SharpSignIn";

} // namespace

UserMessage NotStored() {
    return Warn(L"The setting could not be saved: the registry key HKEY_LOCAL_MACHINE\\" + SettingsKey +
                    L" can be neither opened nor created. It applies until Brisvane is closed.",
                Outcome::Done);
}

UserMessage TPreferences::Load() {
    // A value this version does not know leaves the default.
    const std::optional<DWORD> placement = RegReadDword(HKEY_LOCAL_MACHINE, SettingsKey, kPlacementValue);
    placement_ = placement && *placement <= 2 ? static_cast<Placement>(*placement) : Placement::Stretch;
    allShapes_ = RegReadDword(HKEY_LOCAL_MACHINE, SettingsKey, kAllShapesValue).value_or(0) != 0;
    sharpSignIn_ = RegReadDword(HKEY_LOCAL_MACHINE, SettingsKey, kSharpSignInValue).value_or(0) != 0;
    if (!RegValueExists(HKEY_LOCAL_MACHINE, SettingsKey, kNotifyValue))
        return GoOn();
    bool notify = true;
    if (const LSTATUS read = RegReadBool(HKEY_LOCAL_MACHINE, SettingsKey, kNotifyValue, notify); read != ERROR_SUCCESS)
        return UnreadValue(read, kNotifyValue);
    return notify ? GoOn() : SetNotifyOnNewVersion(false);
}

UserMessage TPreferences::SetNotifyOnNewVersion(bool notify) {
    notifyOnNewVersion_ = notify;
    return StoreDword(HKEY_LOCAL_MACHINE, SettingsKey, kNotifyValue, notify, 0, NotStored());
}

UserMessage TPreferences::SetPicturePlacement(Placement placement) {
    placement_ = placement;
    return StoreDword(HKEY_LOCAL_MACHINE, SettingsKey, kPlacementValue, static_cast<DWORD>(placement), 0,
                      NotStored());
}

UserMessage TPreferences::SetPicturesForAllShapes(bool allShapes) {
    allShapes_ = allShapes;
    return StoreDword(HKEY_LOCAL_MACHINE, SettingsKey, kAllShapesValue, allShapes, 0, NotStored());
}

UserMessage TPreferences::SetSharpSignIn(bool sharp) {
    sharpSignIn_ = sharp;
    return StoreDword(HKEY_LOCAL_MACHINE, SettingsKey, kSharpSignInValue, sharp, 0, NotStored());
}
