// The program's stored preferences: whether it may look for a new version on its own some minutes after
// start (absent means yes), and how it makes the logon picture (absent means stretched, for this screen
// only). They are the machine's, under HKEY_LOCAL_MACHINE.
#pragma once

#include "common/Placement.h"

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

    Placement PicturePlacement() const { return placement_; }
    bool PicturesForAllShapes() const { return allShapes_; }
    // As SetNotifyOnNewVersion.
    bool SetPicturePlacement(Placement placement);
    bool SetPicturesForAllShapes(bool allShapes);

private:
    bool notifyOnNewVersion_ = true;
    Placement placement_ = Placement::Stretch;
    bool allShapes_ = false;
};

extern TPreferences Preferences;
