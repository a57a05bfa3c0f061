/*
 * Holds the preferences in memory and keeps them as values under one registry key of the machine.
 * Load fills the fields from the registry; each setter changes its field first and then stores it,
 * so the choice holds for this run even when storing fails. What went wrong comes back as a
 * UserMessage for the caller to show. ChosenLanguage reads the registry itself and needs no Load
 * before it.
 */
#include "settings/Preferences.h"

#include "resources/Texts.h"

#include <windows.h>

const std::wstring SettingsKey = ProductKey;

TPreferences Preferences;

namespace {

const wchar_t kNotifyValue[] = L"cbxNotifyOnNewVersion";
const wchar_t kPlacementValue[] = L"Placement"; // 0 stretch, 1 fill, 2 fit
const wchar_t kAllShapesValue[] = L"PicturesForAllShapes";
const wchar_t kSharpSignInValue[] = L"SharpSignIn";
const wchar_t kLanguageValue[] = L"Language"; // a tag, as "de"; absent or empty: as Windows

// The stored language's tag as stored; empty when there is none, or none that is text.
std::wstring StoredLanguageTag() {
    return RegReadString(HKEY_LOCAL_MACHINE, SettingsKey, kLanguageValue).value_or(L"");
}

} // namespace

// Outcome::Done with a text: Stops() is false for it, yet there is something to show.
UserMessage NotStored() { return Warn(Text(IDS_SETTINGS_NOT_STORED, {SettingsKey}), Outcome::Done); }

const Language& ChosenLanguage() {
    const std::wstring tag = StoredLanguageTag();
    // A stored tag that LanguageByTag does not find falls back to Windows' language, just as an
    // absent one does.
    const Language* chosen = tag.empty() ? nullptr : LanguageByTag(tag);
    return chosen ? *chosen : WindowsLanguage();
}

UserMessage TPreferences::Load() {
    // A value this version does not know leaves the default.
    const std::optional<DWORD> placement = RegReadDword(HKEY_LOCAL_MACHINE, SettingsKey, kPlacementValue);
    // The range is checked before the cast: a stored 2 is taken, a stored 3 gives Stretch.
    placement_ = placement && *placement <= 2 ? static_cast<Placement>(*placement) : Placement::Stretch;
    allShapes_ = RegReadDword(HKEY_LOCAL_MACHINE, SettingsKey, kAllShapesValue).value_or(0) != 0;
    sharpSignIn_ = RegReadDword(HKEY_LOCAL_MACHINE, SettingsKey, kSharpSignInValue).value_or(0) != 0;
    languageTag_ = StoredLanguageTag();
    // Read last, so a failure here returns with the other four fields already loaded.
    if (!RegValueExists(HKEY_LOCAL_MACHINE, SettingsKey, kNotifyValue))
        return GoOn();
    bool notify = true;
    if (const LSTATUS read = RegReadBool(HKEY_LOCAL_MACHINE, SettingsKey, kNotifyValue, notify); read != ERROR_SUCCESS)
        return UnreadValue(read, kNotifyValue);
    // The setter changes the field before it writes, so a stored "no" holds for this run even if
    // writing it back fails.
    return notify ? GoOn() : SetNotifyOnNewVersion(false);
}

UserMessage TPreferences::SetNotifyOnNewVersion(bool notify) {
    notifyOnNewVersion_ = notify;
    return StoreDword(HKEY_LOCAL_MACHINE, SettingsKey, kNotifyValue, notify, 0, NotStored());
}

UserMessage TPreferences::SetPicturePlacement(Placement placement) {
    placement_ = placement;
    // The enumerator's own number is stored, so renumbering Placement would change what values
    // already in the registry mean.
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

UserMessage TPreferences::SetLanguageTag(const std::wstring& tag) {
    languageTag_ = tag;
    RegistryKey key;
    if (!tag.empty()) {
        // Create, not Open: the first preference ever stored may find no key yet.
        if (key.Create(HKEY_LOCAL_MACHINE, SettingsKey, KEY_SET_VALUE) != ERROR_SUCCESS)
            return NotStored();
        return key.SetString(kLanguageValue, tag) == ERROR_SUCCESS ? GoOn() : RefusedWrite(kLanguageValue);
    }
    // Following Windows is the value's absence; with no key there is nothing to remove.
    const LSTATUS opened = key.Open(HKEY_LOCAL_MACHINE, SettingsKey, KEY_SET_VALUE);
    if (opened == ERROR_FILE_NOT_FOUND)
        return GoOn();
    if (opened != ERROR_SUCCESS)
        return NotStored();
    const LSTATUS deleted = key.DeleteValue(kLanguageValue);
    // A value that was already absent is the state wanted, so it counts as success.
    return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND ? GoOn() : RefusedDelete(kLanguageValue);
}
