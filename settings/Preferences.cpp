#include "settings/Preferences.h"

#include "common/uRegistryFunctions.h"

#include <windows.h>

const std::wstring SettingsKey = L"\\Software\\Quillmoth\\Brisvane\\";

TPreferences Preferences;

namespace {

const wchar_t kNotifyValue[] = L"cbxNotifyOnNewVersion";
const wchar_t kPlacementValue[] = L"Placement"; // 0 stretch, 1 fill, 2 fit
const wchar_t kAllShapesValue[] = L"PicturesForAllShapes";

} // namespace

bool TPreferences::Load() {
    // A value this version does not know leaves the default.
    const std::optional<DWORD> placement = RegReadDword(HKEY_LOCAL_MACHINE, SettingsKey, kPlacementValue);
    placement_ = placement && *placement <= 2 ? static_cast<Placement>(*placement) : Placement::Stretch;
    allShapes_ = RegReadDword(HKEY_LOCAL_MACHINE, SettingsKey, kAllShapesValue).value_or(0) != 0;
    if (!RegValueExists(HKEY_LOCAL_MACHINE, SettingsKey, kNotifyValue) ||
        RegReadBool(HKEY_LOCAL_MACHINE, SettingsKey, kNotifyValue))
        return true;
    return SetNotifyOnNewVersion(false);
}

bool TPreferences::SetNotifyOnNewVersion(bool notify) {
    notifyOnNewVersion_ = notify;
    return RegWriteBool(HKEY_LOCAL_MACHINE, SettingsKey, kNotifyValue, notify);
}

bool TPreferences::SetPicturePlacement(Placement placement) {
    placement_ = placement;
    return RegWriteInteger(HKEY_LOCAL_MACHINE, SettingsKey, kPlacementValue, static_cast<int>(placement));
}

bool TPreferences::SetPicturesForAllShapes(bool allShapes) {
    allShapes_ = allShapes;
    return RegWriteBool(HKEY_LOCAL_MACHINE, SettingsKey, kAllShapesValue, allShapes);
}
