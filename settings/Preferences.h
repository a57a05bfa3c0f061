// The program's one stored preference: whether it may look for a new version on its own some minutes
// after start. It is the machine's, under HKEY_LOCAL_MACHINE; absent means yes.
#pragma once

#include <string>

// Where the preference is kept, under HKEY_LOCAL_MACHINE.
extern const std::wstring SettingsKey;

class TPreferences {
public:
    // Reads the stored choice. A stored "no" is written back, as every change is; false when that
    // could not be stored. Registry errors are raised and leave the choice as it was.
    bool Load();
    bool NotifyOnNewVersion() const { return notifyOnNewVersion_; }
    // The user's choice: it holds for this run, and is stored. False when it could not be stored.
    bool SetNotifyOnNewVersion(bool notify);

private:
    bool notifyOnNewVersion_ = true;
};

extern TPreferences Preferences;
