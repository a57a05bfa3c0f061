#include "settings/Preferences.h"

#include "common/uRegistryFunctions.h"

#include <windows.h>

const std::wstring SettingsKey = L"\\Software\\Quillmoth\\Brisvane\\";

TPreferences Preferences;

namespace {

const wchar_t kNotifyValue[] = L"cbxNotifyOnNewVersion";

} // namespace

bool TPreferences::Load() {
    if (!RegValueExists(HKEY_LOCAL_MACHINE, SettingsKey, kNotifyValue) ||
        RegReadBool(HKEY_LOCAL_MACHINE, SettingsKey, kNotifyValue))
        return true;
    return SetNotifyOnNewVersion(false);
}

bool TPreferences::SetNotifyOnNewVersion(bool notify) {
    notifyOnNewVersion_ = notify;
    return RegWriteBool(HKEY_LOCAL_MACHINE, SettingsKey, kNotifyValue, notify);
}
