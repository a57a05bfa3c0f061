// The program's stored preferences: whether it may look for a new version on its own some minutes after
// start (absent means yes), how it makes the logon picture (absent means stretched, for this screen
// only), and the language it speaks (absent means Windows'). They are the machine's, under HKEY_LOCAL_MACHINE.
#pragma once

#include "background/Target.h"
#include "common/Language.h"
#include "common/Placement.h"
#include "common/Registry.h"

#include <string>

// Where the preference is kept, under HKEY_LOCAL_MACHINE.
extern const std::wstring SettingsKey;

class TPreferences {
public:
    // Reads the stored choice. A stored "no" is written back, as every change is. Nothing to say; the
    // registry's text when the stored choice could not be read or written back (the choice then stays as
    // it was); or, going on, NotStored() when its key can be neither opened nor created.
    UserMessage Load();
    bool NotifyOnNewVersion() const { return notifyOnNewVersion_; }
    // The user's choice: it holds for this run, and is stored. Nothing to say, RefusedWrite's text, or
    // NotStored(), which does not stop: the choice still holds for this run.
    UserMessage SetNotifyOnNewVersion(bool notify);

    Placement PicturePlacement() const { return placement_; }
    bool PicturesForAllShapes() const { return allShapes_; }
    // Windows 10 1903 and later: the sign-in screen shows the picture without its blur (absent means no).
    bool SharpSignIn() const { return sharpSignIn_; }
    // As SetNotifyOnNewVersion.
    UserMessage SetPicturePlacement(Placement placement);
    UserMessage SetPicturesForAllShapes(bool allShapes);
    UserMessage SetSharpSignIn(bool sharp);
    // The three above, as an install takes them (before any policy's say).
    PictureChoice Choice() const { return {placement_, allShapes_, sharpSignIn_}; }

    // The tag of the language the user chose, as stored (one this version may not know); empty for
    // Windows' language. It takes effect at the next start.
    const std::wstring& LanguageTag() const { return languageTag_; }
    // As SetNotifyOnNewVersion; an empty tag removes the stored one (or tells RefusedDelete's text).
    UserMessage SetLanguageTag(const std::wstring& tag);

private:
    bool notifyOnNewVersion_ = true;
    Placement placement_ = Placement::Stretch;
    bool allShapes_ = false;
    bool sharpSignIn_ = false;
    std::wstring languageTag_;
};

extern TPreferences Preferences;

// What a choice that could not be stored says: a warning that goes on (Outcome::Done).
UserMessage NotStored();

// The language to speak, read from the registry at start-up: the stored one when this version has it,
// else Windows' display language (as far as the program speaks it).
const Language& ChosenLanguage();
