#include "background/LogonBackgroundTarget.h"

#include "background/LogonActions.h"
#include "background/LogonState.h"
#include "common/FileSwap.h"
#include "common/Files.h"
#include "common/Journal.h"
#include "common/Language.h"
#include "common/OwnFolders.h"
#include "common/Registry.h"
#include "common/Screen.h"
#include "resources/Texts.h"

namespace {

std::wstring FileName(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

// Saved all the same, but a policy that turns the custom background off keeps the logon screen from
// showing it: that is said too, in the state's own sentence. Only the policy is read for it.
std::wstring SavedText() {
    std::wstring saved = Text(IDS_LOGONBG_SAVED);
    if (RegReadDword(HKEY_LOCAL_MACHINE, LogonBackgroundPolicyKey, LogonBackgroundPolicyValue, LogonBackgroundView) ==
        DWORD{0}) {
        LogonBackgroundState policyOff;
        policyOff.policy = false;
        for (const IgnoredReason& reason : ReasonsItMayBeIgnored(policyOff))
            if (reason.kind == ReasonKind::Policy)
                saved += L"\n" + reason.text;
    }
    return saved;
}

// The installed picture, and the pictures for every screen shape the program wrote that are still as it
// wrote them; whatever else is there stays.
std::vector<std::wstring> InstalledFiles() {
    std::vector<std::wstring> files = {LogonBackgroundFile()};
    for (const auto& [name, bytes] : WrittenPictures())
        if (IsPlainName(name) && GetFileSizeByName(LogonBackgroundsFolder() + name) == bytes)
            files.push_back(LogonBackgroundsFolder() + name);
    return files;
}

} // namespace

UserMessage LogonBackgroundTarget::MakeFolder() const {
    std::wstring backgrounds = LogonBackgroundsFolder();
    backgrounds.pop_back(); // without its closing backslash
    const std::wstring info = backgrounds.substr(0, backgrounds.find_last_of(L'\\'));
    ::CreateDirectoryW(info.c_str(), nullptr);
    ::CreateDirectoryW(backgrounds.c_str(), nullptr);
    if (!DirectoryExists(backgrounds))
        return Warn(Text(IDS_LOGONBG_FOLDER_NOT_MADE, {AsTheUserKnowsIt(backgrounds)}), Outcome::FolderNotMade);
    return GoOn();
}

// The screen's picture first; then one for each shape, unless a picture of that name that the program
// did not write is there: that one is the user's, to set aside or not.
const std::vector<ConverterOutput>& LogonBackgroundTarget::Plan(const std::wstring& runFolder) {
    const auto [width, height] = PrimaryScreenPixels();
    outputs_ = {{runFolder + ConvertedName, width, height}};
    noLongerWanted_.clear();
    written_ = WrittenPictures();
    for (const ShapePicture& shape : ShapePictures) {
        const std::wstring target = LogonBackgroundsFolder() + shape.name;
        const bool ours = IsWrittenPicture(written_, shape.name, GetFileSizeByName(target));
        if (allShapes_ && (ours || !FileExists(target)))
            outputs_.push_back({runFolder + shape.name, shape.width, shape.height, false});
        else if (!allShapes_ && ours)
            noLongerWanted_.push_back(target);
    }
    return outputs_;
}

// Switches the custom background on and puts the pictures in place of the old ones, with the record of
// those the program wrote.
UserMessage LogonBackgroundTarget::PutInPlace(const std::wstring& runName) {
    for (const ConverterOutput& output : outputs_)
        if (GetFileSizeByName(output.path) > MaxLogonPictureBytes)
            return Warn(Text(IDS_LOGONBG_TOO_BIG), Outcome::TooBig);
    std::vector<std::pair<std::wstring, std::wstring>> placed = {{outputs_.front().path, LogonBackgroundFile()}};
    WrittenPictureList nowWritten;
    for (auto output = outputs_.begin() + 1; output != outputs_.end(); ++output) {
        placed.emplace_back(output->path, LogonBackgroundsFolder() + FileName(output->path));
        nowWritten[FileName(output->path)] = GetFileSizeByName(output->path);
    }
    Journal journal;
    const RegistryPath switchKey{HKEY_LOCAL_MACHINE, LogonBackgroundKey, LogonBackgroundView};
    if (journal.CreateKey(switchKey) != ERROR_SUCCESS)
        return Warn(Text(IDS_LOGONBG_NOT_SAVED), Outcome::RegistryError);
    if (journal.SetDword(switchKey, LogonBackgroundValue, 1) != ERROR_SUCCESS)
        return RefusedWrite(LogonBackgroundValue);
    // Recorded before the pictures are placed: a picture the program wrote is never left unrecorded.
    if (nowWritten != written_ && !RecordWrittenPictures(journal, nowWritten))
        return Warn(Text(IDS_LOGONBG_NOT_SAVED), Outcome::RegistryError);
    if (!SwapFiles(journal, placed, noLongerWanted_, runName))
        return Warn(Text(IDS_LOGONBG_NOT_SAVED), Outcome::NotSaved);
    journal.Commit();
    return Inform(SavedText());
}

// Switches the custom background off and removes the installed file and the pictures for every screen
// shape the program wrote. A refused write stops it before any file goes.
UserMessage LogonBackgroundTarget::Restore() {
    // A key that can be neither opened nor created stops nothing: the files go all the same.
    const UserMessage switched = SetLogonBackgroundSwitch(
        false, Warn(Text(IDS_LOGONBG_SWITCH_NOT_OFF, {LogonBackgroundKey}), Outcome::Done));
    if (Stops(switched))
        return switched;
    const bool switchedOff = switched.text.empty();
    std::vector<std::wstring> kept;
    for (const std::wstring& file : InstalledFiles())
        if (FileExists(file) && !::DeleteFileW(file.c_str()))
            kept.push_back(file);
    // The record of what the program wrote stays while any of it does.
    const bool forgotten = !kept.empty() || ForgetWrittenPictures();
    if (switchedOff && kept.empty() && forgotten)
        return Inform(Text(IDS_LOGONBG_RESTORED));
    std::wstring text = Text(IDS_LOGONBG_NOT_RESTORED);
    if (!switchedOff)
        text += L"\n" + switched.text;
    for (const std::wstring& file : kept)
        text += L"\n" + Text(IDS_TARGET_FILE_NOT_DELETED, {AsTheUserKnowsIt(file)});
    if (!forgotten)
        text += L"\n" + KeyNotRemovedLine(WrittenPicturesKey);
    return Warn(text, switchedOff && forgotten ? Outcome::NotSaved : Outcome::RegistryError);
}
