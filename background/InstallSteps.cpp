#include "background/InstallSteps.h"

#include "background/LockScreen.h"
#include "background/LogonActions.h"
#include "background/LogonState.h"
#include "common/FileSwap.h"
#include "common/Handles.h"
#include "common/InstallLock.h"
#include "common/OwnFolders.h"
#include "common/PictureSize.h"
#include "common/Registry.h"
#include "common/RunFolder.h"
#include "common/Screen.h"
#include "common/WindowsVersion.h"
#include "common/Job.h"

#include <optional>
#include <vector>

namespace {

// The screen's picture, as the converter writes it and as it stays in the working folder.
constexpr wchar_t kConvertedName[] = L"000wallpapernew.jpg";

std::wstring FullPath(const std::wstring& path) {
    if (path.empty())
        return {};
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
        if (n == 0)
            return {};
        if (n < buffer.size())
            return std::wstring(buffer.data(), n);
        buffer.resize(n);
    }
}

// Waits for any other install or restore on the machine; what to say when this one must not go on.
std::optional<UserMessage> WaitForOtherRuns(InstallLock& lock, const InstallWatch& watch, const wchar_t* cancelled) {
    const auto waiting = [&] {
        if (watch.stage)
            watch.stage(InstallStage::WaitingForAnother);
    };
    switch (lock.Take(watch.cancel, waiting)) {
    case LockResult::Taken:
        return std::nullopt;
    case LockResult::Cancelled:
        return Warn(cancelled, Outcome::Cancelled);
    case LockResult::HeldTooLong:
        break;
    }
    return Warn(InstallLockHeldTooLongText, Outcome::Failed);
}

// The folder the logon screen takes its pictures from, made where it is missing.
std::optional<UserMessage> MakeBackgroundsFolder() {
    std::wstring backgrounds = LogonBackgroundsFolder();
    backgrounds.pop_back(); // without its closing backslash
    const std::wstring info = backgrounds.substr(0, backgrounds.find_last_of(L'\\'));
    ::CreateDirectoryW(info.c_str(), nullptr);
    ::CreateDirectoryW(backgrounds.c_str(), nullptr);
    if (!DirectoryExists(backgrounds))
        return Warn(L"Unable to create the directory " + AsTheUserKnowsIt(backgrounds), Outcome::FolderNotMade);
    return std::nullopt;
}

// What is known of the image before the converter reads it. Only the formats it is meant to read reach
// it, whatever the file's name: not a drawing or a script, which could make it read, write or start other
// things. A picture far too large is refused before the converter spends minutes and gigabytes on it.
std::optional<UserMessage> CheckPicture(const std::wstring& image, SourcePicture& picture) {
    const std::vector<unsigned char> header = PictureFileStart(image);
    const PictureFormat format = PictureFormatOf(header);
    if (format == PictureFormat::Unknown)
        return Warn(std::wstring(NotConvertedText) + L"\n" + image.substr(image.find_last_of(L'\\') + 1) +
                        L" is not a picture Brisvane can use: it takes " + ReadableFormats + L" files.",
                    Outcome::NotConverted);
    const auto [width, height] = PictureSizeOf(header);
    if (TooLargeToConvert(width, height))
        return Warn(L"The picture is " + std::to_wstring(width) + L" x " + std::to_wstring(height) +
                        L" pixels, too large to convert: " + ConvertibleSizes(),
                    Outcome::TooLarge);
    picture = {format, ExifOrientation(header) >= 5, width, height};
    return std::nullopt;
}

// The pictures an install writes, and the ones it removes.
struct LogonPictures {
    std::vector<ConverterOutput> outputs; // the screen's picture first
    std::vector<std::wstring> noLongerWanted;
    WrittenPictureList written; // as recorded before the install
};

// The screen's picture first; then one for each shape, unless a picture of that name that the program
// did not write is there: that one is the user's, to set aside or not.
LogonPictures PlanLogonPictures(const std::wstring& runFolder, const PictureChoice& choice) {
    LogonPictures plan;
    const auto [width, height] = PrimaryScreenPixels();
    plan.outputs = {{runFolder + kConvertedName, width, height}};
    plan.written = WrittenPictures();
    for (const ShapePicture& shape : ShapePictures) {
        const std::wstring target = LogonBackgroundsFolder() + shape.name;
        const bool ours = IsWrittenPicture(plan.written, shape.name, GetFileSizeByName(target));
        if (choice.allShapes && (ours || !FileExists(target)))
            plan.outputs.push_back({runFolder + shape.name, shape.width, shape.height, false});
        else if (!choice.allShapes && ours)
            plan.noLongerWanted.push_back(target);
    }
    return plan;
}

// The lock screen's one picture, of the screen's real pixels.
LogonPictures PlanLockScreenPicture(const std::wstring& runFolder) {
    const auto [width, height] = PrimaryScreenPixels();
    return {{{runFolder + kConvertedName, width, height}}, {}, {}};
}

std::optional<UserMessage> CheckPictureBytes(const std::vector<ConverterOutput>& outputs) {
    for (const ConverterOutput& output : outputs)
        if (GetFileSizeByName(output.path) > MaxLogonPictureBytes)
            return Warn(L"The converted image file is too big, the limit is 256 KB.", Outcome::TooBig);
    return std::nullopt;
}

// Switches the custom background on and puts the pictures in place of the old ones, all or nothing, with
// the record of those the program wrote.
UserMessage PutLogonPicturesInPlace(const LogonPictures& plan, const std::wstring& runName) {
    std::vector<std::pair<std::wstring, std::wstring>> placed = {{plan.outputs.front().path, LogonBackgroundFile()}};
    WrittenPictureList nowWritten;
    for (auto output = plan.outputs.begin() + 1; output != plan.outputs.end(); ++output) {
        const std::wstring name = output->path.substr(output->path.find_last_of(L'\\') + 1);
        placed.emplace_back(output->path, LogonBackgroundsFolder() + name);
        nowWritten[name] = GetFileSizeByName(output->path);
    }
    const std::wstring kNotSaved = L"Failed to saved the new Windows logon background.";
    const RegistryWrite switched = SetLogonBackgroundSwitch(true);
    if (switched.status == WriteStatus::NoKey)
        return Warn(kNotSaved, Outcome::RegistryError);
    if (switched.status == WriteStatus::Refused)
        return Fail(switched.error, Outcome::RegistryError);
    // Recorded first: a picture the program wrote is never left unrecorded. A failed placing puts the
    // old record back with the old pictures.
    if (nowWritten != plan.written && !RecordWrittenPictures(nowWritten))
        return Warn(kNotSaved, Outcome::RegistryError);
    if (!PutInPlace(placed, plan.noLongerWanted, runName)) {
        RecordWrittenPictures(plan.written);
        return Warn(kNotSaved, Outcome::NotSaved);
    }
    std::wstring saved = L"The new Windows logon background has been saved successfully.";
    // Saved all the same, but a policy that turns the custom background off keeps the logon screen from
    // showing it: that is said too, in the state's own sentence. Only the policy is read for it.
    if (RegReadDword(HKEY_LOCAL_MACHINE, LogonBackgroundPolicyKey, LogonBackgroundPolicyValue, LogonBackgroundView) ==
        DWORD{0}) {
        LogonBackgroundState policyOff;
        policyOff.policy = false;
        for (const IgnoredReason& reason : ReasonsItMayBeIgnored(policyOff))
            if (reason.kind == ReasonKind::Policy)
                saved += L"\n" + reason.text;
    }
    return Inform(saved);
}

constexpr wchar_t kNotServed[] =
    L"This is Windows 8 or 8.1, whose logon screen Brisvane does not serve: nothing was changed.";
constexpr wchar_t kLockScreenNotSaved[] = L"Failed to save the new lock screen picture.";

// The folder of the lock screen pictures, made where it is missing, and Brisvane's: every user may read
// it (the lock screen shows before anyone signs in), only the system and administrators change it.
std::optional<UserMessage> MakeLockScreenFolder() {
    std::wstring fault;
    if (MakeDataFolder(fault).empty())
        return Warn(fault.empty() ? std::wstring(kLockScreenNotSaved) : fault, Outcome::FolderNotMade);
    return std::nullopt;
}

// The system keeps its own copy of a lock screen picture and ignores a file changed in place: every
// picture gets a name of its own.
std::wstring NewLockScreenPicture() {
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    wchar_t name[40];
    ::wsprintfW(name, L"LockScreen-%08lX%08lX.jpg", now.dwHighDateTime, now.dwLowDateTime);
    return LockScreenPicturesFolder() + name;
}

// The machine's lock screen values as they were, to be put back should an install fail.
struct LockScreenValues {
    bool keyThere = false;
    std::optional<std::wstring> path, url;
    std::optional<DWORD> status;
};

LockScreenValues ReadLockScreenValues(const RegistryKey& key, bool keyThere) {
    LockScreenValues values{keyThere, {}, {}, {}};
    if (!keyThere)
        return values;
    std::wstring text;
    if (key.QueryString(LockScreenPathValue, text) == ERROR_SUCCESS)
        values.path = text;
    if (key.QueryString(LockScreenUrlValue, text) == ERROR_SUCCESS)
        values.url = text;
    DWORD status = 0;
    if (key.QueryDword(LockScreenStatusValue, status) == ERROR_SUCCESS)
        values.status = status;
    return values;
}

void PutBackLockScreenValues(const RegistryKey& key, const LockScreenValues& values) {
    const auto text = [&](const wchar_t* name, const std::optional<std::wstring>& value) {
        value ? key.SetString(name, *value) : key.DeleteValue(name);
    };
    text(LockScreenPathValue, values.path);
    text(LockScreenUrlValue, values.url);
    values.status ? key.SetDword(LockScreenStatusValue, *values.status) : key.DeleteValue(LockScreenStatusValue);
}

// The sign-in screen's blur: turned off when asked and Windows blurs it, turned on again only where
// Brisvane turned it off. The record says whether the value is Brisvane's.
bool SetSharpSignIn(bool sharp, LockScreenRecord& record) {
    RegistryKey key;
    const bool alreadySharp = RegReadDword(HKEY_LOCAL_MACHINE, SignInPolicyKey, SharpSignInValue) == DWORD{1};
    if (sharp && BlursTheSignInPicture(TrueWindowsVersion()) && !alreadySharp) {
        if (key.Create(HKEY_LOCAL_MACHINE, SignInPolicyKey, KEY_SET_VALUE) != ERROR_SUCCESS ||
            key.SetDword(SharpSignInValue, 1) != ERROR_SUCCESS)
            return false;
        record.wroteSharp = true;
    } else if (!sharp && record.wroteSharp) {
        if (alreadySharp && (key.Open(HKEY_LOCAL_MACHINE, SignInPolicyKey, KEY_SET_VALUE) != ERROR_SUCCESS ||
                             key.DeleteValue(SharpSignInValue) != ERROR_SUCCESS))
            return false;
        record.wroteSharp = false;
    }
    return true;
}

// Sets the converted picture as the lock screen of every user, all or nothing: a copy under a new name,
// the three values, the sign-in choice and the record; then the previous picture of Brisvane's goes.
UserMessage PutLockScreenPictureInPlace(const std::wstring& converted, bool sharp) {
    const std::wstring target = NewLockScreenPicture();
    if (!::CopyFileW(converted.c_str(), target.c_str(), TRUE))
        return Warn(kLockScreenNotSaved, Outcome::NotSaved);
    const LockScreenRecord before = ReadLockScreenRecord();
    LockScreenRecord record = before;
    RegistryKey key;
    const REGSAM access = KEY_QUERY_VALUE | KEY_SET_VALUE | LockScreenView;
    const bool keyThere = key.Open(HKEY_LOCAL_MACHINE, LockScreenKey, access) == ERROR_SUCCESS;
    const LockScreenValues old = ReadLockScreenValues(key, keyThere);
    const auto undo = [&](UserMessage message) {
        if (keyThere)
            PutBackLockScreenValues(key, old);
        else if (key.Open(HKEY_LOCAL_MACHINE, LockScreenKey, KEY_READ | LockScreenView) == ERROR_SUCCESS &&
                 key.Empty())
            RegistryKey::Delete(HKEY_LOCAL_MACHINE, LockScreenKey, LockScreenView);
        LockScreenRecord sharpBack = record;
        SetSharpSignIn(before.wroteSharp, sharpBack);
        WriteLockScreenRecord(before);
        ::DeleteFileW(target.c_str());
        return message;
    };
    if (!keyThere && key.Create(HKEY_LOCAL_MACHINE, LockScreenKey, access) != ERROR_SUCCESS)
        return undo(Warn(kLockScreenNotSaved, Outcome::RegistryError));
    record.picture = target;
    record.madeKey = before.madeKey || !keyThere;
    // Recorded first: a value Brisvane wrote is never left unrecorded.
    if (!WriteLockScreenRecord(record))
        return undo(Warn(kLockScreenNotSaved, Outcome::RegistryError));
    for (const wchar_t* name : {LockScreenPathValue, LockScreenUrlValue})
        if (key.SetString(name, target) != ERROR_SUCCESS)
            return undo(Fail(L"Failed to set data for '" + std::wstring(name) + L"'", Outcome::RegistryError));
    if (key.SetDword(LockScreenStatusValue, 1) != ERROR_SUCCESS)
        return undo(Fail(L"Failed to set data for '" + std::wstring(LockScreenStatusValue) + L"'",
                         Outcome::RegistryError));
    if (!SetSharpSignIn(sharp, record) || !WriteLockScreenRecord(record))
        return undo(Fail(L"Failed to set data for '" + std::wstring(SharpSignInValue) + L"'", Outcome::RegistryError));
    // Only a picture of its own folder, which it has just checked, and named as Brisvane names them.
    const std::wstring folder = LockScreenPicturesFolder();
    if (!before.picture.empty() && !SamePicture(before.picture, target) && before.picture.rfind(folder, 0) == 0 &&
        IsPlainName(before.picture.substr(folder.size())))
        ::DeleteFileW(before.picture.c_str());
    std::wstring saved = L"The new lock screen picture has been saved: the lock screen and the sign-in screen of "
                         L"every user will show it. Press Windows+L to see it.";
    for (const LockScreenIgnored& reason : ReasonsTheLockScreenMayDiffer(ReadLockScreenState()))
        saved += L"\n" + reason.text;
    return Inform(saved);
}

// Removes what Brisvane wrote for the lock screen, and only that: the values while they still name its
// picture, the key when it made it and nothing else is in it, the sign-in choice, its pictures and its
// record. The lock screen is then each user's own choice again.
UserMessage RestoreLockScreen() {
    const LockScreenRecord record = ReadLockScreenRecord();
    RegistryKey key;
    const REGSAM access = KEY_QUERY_VALUE | KEY_SET_VALUE | LockScreenView;
    if (key.Open(HKEY_LOCAL_MACHINE, LockScreenKey, access) == ERROR_SUCCESS) {
        std::wstring picture;
        key.QueryString(LockScreenPathValue, picture);
        if (SamePicture(record.picture, picture)) {
            for (const wchar_t* name : {LockScreenPathValue, LockScreenUrlValue, LockScreenStatusValue}) {
                const LSTATUS status = key.DeleteValue(name);
                if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
                    return Fail(L"Failed to delete '" + std::wstring(name) + L"'", Outcome::RegistryError);
            }
        }
        if (record.madeKey && key.Empty()) {
            key = RegistryKey();
            RegistryKey::Delete(HKEY_LOCAL_MACHINE, LockScreenKey, LockScreenView);
        }
    }
    LockScreenRecord cleared = record;
    if (!SetSharpSignIn(false, cleared))
        return Fail(L"Failed to delete '" + std::wstring(SharpSignInValue) + L"'", Outcome::RegistryError);
    std::vector<std::wstring> kept;
    // Pictures are removed only from the folder as Brisvane made it, never through a link put in its place.
    std::wstring fault;
    const std::wstring folder = DirectoryExists(LockScreenPicturesFolder()) ? MakeDataFolder(fault) : std::wstring();
    WIN32_FIND_DATAW found;
    UniqueFind find(folder.empty() ? INVALID_HANDLE_VALUE
                                   : ::FindFirstFileW((folder + L"LockScreen-*.jpg").c_str(), &found));
    for (bool more = static_cast<bool>(find); more; more = ::FindNextFileW(find.Get(), &found))
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !::DeleteFileW((folder + found.cFileName).c_str()))
            kept.push_back(folder + found.cFileName);
    const bool removedAll = kept.empty() && fault.empty();
    if (removedAll)
        ForgetLockScreenRecord();
    else
        WriteLockScreenRecord({});
    std::wstring text = removedAll ? L"The lock screen picture set by Brisvane has been removed: the lock screen "
                                       L"is again each user's own choice in Settings."
                                     : L"The lock screen picture set by Brisvane could not be fully removed.";
    if (!fault.empty())
        text += L"\n" + fault;
    for (const std::wstring& file : kept)
        text += L"\nThe file " + file + L" could not be deleted.";
    for (const LockScreenIgnored& reason : ReasonsTheLockScreenMayDiffer(ReadLockScreenState()))
        if (reason.kind == LockScreenReason::PolicyPicture)
            text += L"\n" + reason.text;
    return removedAll ? Inform(text) : Warn(text, Outcome::NotSaved);
}

} // namespace

std::wstring ConvertedImageFile() { return DataFolder() + L"Work\\" + kConvertedName; }

std::wstring ImageFileFromBox(const std::wstring& fileBoxText) {
    // Explorer's "Copy as path" puts the path in double quotes.
    std::wstring text = Trim(fileBoxText);
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"')
        text = Trim(text.substr(1, text.size() - 2));
    return FullPath(text);
}
UserMessage InstallLogonBackground(const std::wstring& fileBoxText, const std::wstring& programFolder,
                                   const InstallWatch& watch, const PictureChoice& choice) {
    // Resolved once, so the file tested is the file converted.
    const std::wstring image = ImageFileFromBox(fileBoxText);
    const LogonTarget target = ThisWindowsTarget();
    if (target == LogonTarget::NotServed)
        return Warn(kNotServed, Outcome::NotServed);
    if (image.empty() || !FileExists(image))
        return Warn(L"The image file does not exist.", Outcome::NoSuchFile);
    if (const auto fault = target == LogonTarget::LockScreen ? MakeLockScreenFolder() : MakeBackgroundsFolder())
        return *fault;
    // The converter is started by its full path: without it there is nothing to run.
    if (!FileExists(ConverterProgram(programFolder)))
        return Warn(NotConvertedText, Outcome::NotConverted);
    SourcePicture picture;
    if (const auto fault = CheckPicture(image, picture))
        return *fault;

    InstallLock lock;
    if (const auto fault = WaitForOtherRuns(lock, watch, L"The conversion was cancelled."))
        return *fault;
    const std::wstring runName = RunName();
    const RunFolder folder(runName);
    if (folder.Path().empty())
        return Warn(folder.Fault(), Outcome::FolderNotMade);
    ::DeleteFileW(ConvertedImageFile().c_str());
    const bool lockScreen = target == LogonTarget::LockScreen;
    // The lock screen takes one picture, of the screen's size, and has no byte limit.
    const LogonPictures plan = lockScreen ? PlanLockScreenPicture(folder.Path()) : PlanLogonPictures(folder.Path(), choice);
    if (watch.stage)
        watch.stage(InstallStage::Converting);
    const RunResult run = RunConverter(image, programFolder, plan.outputs, choice.placement, picture, folder.Path(),
                                       watch.cancel, lockScreen ? JpegSize::HighQuality : JpegSize::UnderTheLogonLimit);
    // The installed background stays untouched until a new one has passed every check.
    if (const auto fault = ConversionFault(run, plan.outputs, watch.cancel))
        return *fault;
    // The last conversion stays in the working folder.
    ::CopyFileW(plan.outputs.front().path.c_str(), ConvertedImageFile().c_str(), FALSE);
    if (lockScreen)
        return PutLockScreenPictureInPlace(plan.outputs.front().path, choice.sharpSignIn);
    if (const auto fault = CheckPictureBytes(plan.outputs))
        return *fault;
    return PutLogonPicturesInPlace(plan, runName);
}

UserMessage RestoreLogonBackground(const InstallWatch& watch) {
    const LogonTarget target = ThisWindowsTarget();
    if (target == LogonTarget::NotServed)
        return Warn(kNotServed, Outcome::NotServed);
    InstallLock lock;
    if (const auto fault = WaitForOtherRuns(lock, watch, L"The restore was cancelled."))
        return *fault;
    if (target == LogonTarget::LockScreen)
        return RestoreLockScreen();
    const RegistryWrite switched = SetLogonBackgroundSwitch(false);
    // A refused write stops the restore before any file goes.
    if (switched.status == WriteStatus::Refused)
        return Fail(switched.error, Outcome::RegistryError);
    const bool switchedOff = switched.status == WriteStatus::Written;
    // The installed picture, and the pictures for every screen shape the program wrote that are still as
    // it wrote them; whatever else is there stays.
    std::vector<std::wstring> files = {LogonBackgroundFile()};
    const WrittenPictureList written = WrittenPictures();
    for (const auto& [name, bytes] : written)
        if (IsPlainName(name) && GetFileSizeByName(LogonBackgroundsFolder() + name) == bytes)
            files.push_back(LogonBackgroundsFolder() + name);
    std::vector<std::wstring> kept;
    for (const std::wstring& file : files)
        if (FileExists(file) && !::DeleteFileW(file.c_str()))
            kept.push_back(file);
    if (kept.empty())
        RecordWrittenPictures({});
    if (switchedOff && kept.empty())
        return Inform(L"The original logon background has been restored.");
    std::wstring text = L"The original logon background could not be fully restored.";
    if (!switchedOff)
        text += L"\nThe custom background could not be switched off: the registry key HKEY_LOCAL_MACHINE\\" +
                std::wstring(LogonBackgroundKey) + L" can be neither opened nor created.";
    for (const std::wstring& file : kept)
        text += L"\nThe file " + AsTheUserKnowsIt(file) + L" could not be deleted.";
    return Warn(text, switchedOff ? Outcome::NotSaved : Outcome::RegistryError);
}
