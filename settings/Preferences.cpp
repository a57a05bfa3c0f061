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

TPreferences::Loaded TPreferences::Load() {
    // A value this version does not know leaves the default.
    const std::optional<DWORD> placement = RegReadDword(HKEY_LOCAL_MACHINE, SettingsKey, kPlacementValue);
    placement_ = placement && *placement <= 2 ? static_cast<Placement>(*placement) : Placement::Stretch;
    allShapes_ = RegReadDword(HKEY_LOCAL_MACHINE, SettingsKey, kAllShapesValue).value_or(0) != 0;
    sharpSignIn_ = RegReadDword(HKEY_LOCAL_MACHINE, SettingsKey, kSharpSignInValue).value_or(0) != 0;
    if (!RegValueExists(HKEY_LOCAL_MACHINE, SettingsKey, kNotifyValue))
        return {};
    const RegistryFlag notify = RegReadBool(HKEY_LOCAL_MACHINE, SettingsKey, kNotifyValue);
    if (!notify.error.empty())
        return {true, notify.error};
    if (notify.value)
        return {};
    const RegistryWrite written = SetNotifyOnNewVersion(false);
    return {written.status != WriteStatus::NoKey, written.error};
}

RegistryWrite TPreferences::SetNotifyOnNewVersion(bool notify) {
    notifyOnNewVersion_ = notify;
    return RegWriteBool(HKEY_LOCAL_MACHINE, SettingsKey, kNotifyValue, notify);
}

RegistryWrite TPreferences::SetPicturePlacement(Placement placement) {
    placement_ = placement;
    return RegWriteInteger(HKEY_LOCAL_MACHINE, SettingsKey, kPlacementValue, static_cast<int>(placement));
}

RegistryWrite TPreferences::SetPicturesForAllShapes(bool allShapes) {
    allShapes_ = allShapes;
    return RegWriteBool(HKEY_LOCAL_MACHINE, SettingsKey, kAllShapesValue, allShapes);
}

RegistryWrite TPreferences::SetSharpSignIn(bool sharp) {
    sharpSignIn_ = sharp;
    return RegWriteBool(HKEY_LOCAL_MACHINE, SettingsKey, kSharpSignInValue, sharp);
}
