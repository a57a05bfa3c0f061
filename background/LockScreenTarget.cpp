#include "background/LockScreenTarget.h"

#include "background/LockScreen.h"
#include "common/Files.h"
#include "common/Handles.h"
#include "common/Journal.h"
#include "common/Language.h"
#include "common/OwnFolders.h"
#include "common/Registry.h"
#include "common/Screen.h"
#include "resources/Texts.h"

namespace {

// The system keeps its own copy of a lock screen picture and ignores a file changed in place: every
// picture gets a name of its own.
std::wstring NewLockScreenPicture() {
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    wchar_t name[40];
    ::wsprintfW(name, L"LockScreen-%08lX%08lX.jpg", now.dwHighDateTime, now.dwLowDateTime);
    return LockScreenPicturesFolder() + name;
}

bool KeyThere(const RegistryPath& key) {
    RegistryKey opened;
    return opened.Open(key.root, key.path, KEY_READ | key.view) == ERROR_SUCCESS;
}

// The sign-in screen's blur: turned off when asked and Windows blurs it, turned on again only where
// Brisvane turned it off; the record says whether the value is Brisvane's.
enum class SharpStep {
    Leave,
    Write, // the value is written, and Brisvane's
    TakeBack, // Brisvane's value goes
    Forget, // Brisvane's value has gone already: the record no longer claims it
};

SharpStep SharpStepFor(bool sharp, const LockScreenRecord& record) {
    const bool alreadySharp = RegReadDword(HKEY_LOCAL_MACHINE, SignInPolicyKey, SharpSignInValue) == DWORD{1};
    if (sharp && BlursTheSignInPicture(TrueWindowsVersion()) && !alreadySharp)
        return SharpStep::Write;
    if (!sharp && record.wroteSharp)
        return alreadySharp ? SharpStep::TakeBack : SharpStep::Forget;
    return SharpStep::Leave;
}

LSTATUS TakeSharpStep(Journal& journal, SharpStep step) {
    const RegistryPath key{HKEY_LOCAL_MACHINE, SignInPolicyKey};
    if (step == SharpStep::Write) {
        const LSTATUS made = journal.CreateKey(key);
        return made != ERROR_SUCCESS ? made : journal.SetDword(key, SharpSignInValue, 1);
    }
    return step == SharpStep::TakeBack ? journal.DeleteValue(key, SharpSignInValue) : ERROR_SUCCESS;
}

// The previous picture of Brisvane's, to go with the install: only one of its own folder, which it has
// just checked, and named as Brisvane names them.
bool IsOwnOldPicture(const std::wstring& picture, const std::wstring& target) {
    const std::wstring folder = LockScreenPicturesFolder();
    return !picture.empty() && !SamePicture(picture, target) && picture.rfind(folder, 0) == 0 &&
           IsPlainName(picture.substr(folder.size()));
}

// What became of Brisvane's pictures: those that could not be deleted, and why the folder was not
// searched when it is not as Brisvane made it.
struct PictureRemoval {
    std::vector<std::wstring> kept;
    std::wstring fault;
};

// Pictures are removed only from the folder as Brisvane made it, never through a link put in its place.
PictureRemoval RemovePictures() {
    PictureRemoval removal;
    const std::wstring folder =
        DirectoryExists(LockScreenPicturesFolder()) ? MakeDataFolder(removal.fault) : std::wstring();
    WIN32_FIND_DATAW found;
    UniqueFind find(folder.empty() ? INVALID_HANDLE_VALUE
                                   : ::FindFirstFileW((folder + L"LockScreen-*.jpg").c_str(), &found));
    for (bool more = static_cast<bool>(find); more; more = ::FindNextFileW(find.Get(), &found))
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !::DeleteFileW((folder + found.cFileName).c_str()))
            removal.kept.push_back(folder + found.cFileName);
    return removal;
}

// The values while they still name Brisvane's picture, and the key when Brisvane made it and nothing
// else is in it.
UserMessage RemoveValues(Journal& journal, const LockScreenRecord& record) {
    const RegistryPath key{HKEY_LOCAL_MACHINE, LockScreenKey, LockScreenView};
    std::wstring picture;
    RegistryKey opened;
    if (opened.Open(key.root, key.path, KEY_QUERY_VALUE | KEY_SET_VALUE | key.view) != ERROR_SUCCESS)
        return GoOn();
    opened.QueryString(LockScreenPathValue, picture);
    opened = RegistryKey();
    if (SamePicture(record.picture, picture))
        for (const wchar_t* name : {LockScreenPathValue, LockScreenUrlValue, LockScreenStatusValue})
            if (journal.DeleteValue(key, name) != ERROR_SUCCESS)
                return RefusedDelete(name);
    if (record.madeKey)
        journal.DeleteEmptyKey(key);
    return GoOn();
}

// What Restore does; what it took away stays away, however far it got.
UserMessage TakeBack(Journal& journal) {
    const LockScreenRecord record = ReadLockScreenRecord();
    if (const UserMessage removed = RemoveValues(journal, record); Stops(removed))
        return removed;
    if (TakeSharpStep(journal, SharpStepFor(false, record)) != ERROR_SUCCESS)
        return RefusedDelete(SharpSignInValue);
    const auto [kept, fault] = RemovePictures();
    const bool picturesGone = kept.empty() && fault.empty();
    // The record goes with the last picture; while any stays, it is kept, naming none.
    const bool recorded = picturesGone ? ForgetLockScreenRecord() : WriteLockScreenRecord(journal, {});
    const bool removedAll = picturesGone && recorded;
    std::wstring text = Text(removedAll ? IDS_LOCKSCREEN_REMOVED : IDS_LOCKSCREEN_NOT_REMOVED);
    if (!fault.empty())
        text += L"\n" + fault;
    for (const std::wstring& file : kept)
        text += L"\n" + Text(IDS_TARGET_FILE_NOT_DELETED, {file});
    if (!recorded)
        text += L"\n" + (picturesGone ? KeyNotRemovedLine(LockScreenRecordKey)
                                      : Text(IDS_LOCKSCREEN_RECORD_NOT_WRITTEN, {LockScreenRecordKey}));
    for (const LockScreenIgnored& reason : ReasonsTheLockScreenMayDiffer(ReadLockScreenState()))
        if (reason.kind == LockScreenReason::PolicyPicture)
            text += L"\n" + reason.text;
    return removedAll ? Inform(text) : Warn(text, Outcome::NotSaved);
}

} // namespace

// Brisvane's own folder: every user may read it (the lock screen shows before anyone signs in), only the
// system and administrators change it.
UserMessage LockScreenTarget::MakeFolder() const {
    std::wstring fault;
    if (MakeDataFolder(fault).empty())
        return Warn(fault.empty() ? Text(IDS_LOCKSCREEN_NOT_SAVED) : fault, Outcome::FolderNotMade);
    return GoOn();
}

// One picture, of the screen's real pixels.
const std::vector<ConverterOutput>& LockScreenTarget::Plan(const std::wstring& runFolder) {
    const auto [width, height] = PrimaryScreenPixels();
    outputs_ = {{runFolder + ConvertedName, width, height}};
    return outputs_;
}

// A copy under a new name, the record, the three values and the sign-in choice; then the previous
// picture of Brisvane's goes.
UserMessage LockScreenTarget::PutInPlace(const std::wstring&) {
    Journal journal;
    const std::wstring target = NewLockScreenPicture();
    if (!journal.CopyNew(outputs_.front().path, target))
        return Warn(Text(IDS_LOCKSCREEN_NOT_SAVED), Outcome::NotSaved);
    const RegistryPath key{HKEY_LOCAL_MACHINE, LockScreenKey, LockScreenView};
    const bool keyThere = KeyThere(key);
    if (journal.CreateKey(key) != ERROR_SUCCESS)
        return Warn(Text(IDS_LOCKSCREEN_NOT_SAVED), Outcome::RegistryError);
    const LockScreenRecord before = ReadLockScreenRecord();
    LockScreenRecord record = before;
    record.picture = target;
    record.madeKey = before.madeKey || !keyThere;
    // Recorded before the values: a value Brisvane wrote is never left unrecorded.
    if (!WriteLockScreenRecord(journal, record))
        return Warn(Text(IDS_LOCKSCREEN_NOT_SAVED), Outcome::RegistryError);
    for (const wchar_t* name : {LockScreenPathValue, LockScreenUrlValue})
        if (journal.SetString(key, name, target) != ERROR_SUCCESS)
            return RefusedWrite(name);
    if (journal.SetDword(key, LockScreenStatusValue, 1) != ERROR_SUCCESS)
        return RefusedWrite(LockScreenStatusValue);
    const SharpStep sharp = SharpStepFor(sharpSignIn_, record);
    record.wroteSharp = sharp == SharpStep::Write || (sharp == SharpStep::Leave && record.wroteSharp);
    if (TakeSharpStep(journal, sharp) != ERROR_SUCCESS || !WriteLockScreenRecord(journal, record))
        return RefusedWrite(SharpSignInValue);
    if (IsOwnOldPicture(before.picture, target))
        journal.DeleteWhenCommitted(before.picture);
    journal.Commit();
    std::wstring saved = Text(IDS_LOCKSCREEN_SAVED);
    for (const LockScreenIgnored& reason : ReasonsTheLockScreenMayDiffer(ReadLockScreenState()))
        saved += L"\n" + reason.text;
    return Inform(saved);
}

UserMessage LockScreenTarget::Restore() {
    Journal journal;
    UserMessage restored = TakeBack(journal);
    journal.Commit();
    return restored;
}
