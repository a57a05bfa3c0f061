#include "background/Uninstall.h"

#include "background/LogonLocations.h"
#include "background/Rotation.h"
#include "background/RotationTask.h"
#include "background/TaskProgram.h"
#include "common/EventLog.h"
#include "common/Files.h"
#include "common/Language.h"
#include "common/OwnFolders.h"
#include "common/Registry.h"
#include "common/Text.h"
#include "resources/Texts.h"

#include <vector>

namespace {

bool KeyExists(const wchar_t* path) {
    RegistryKey key;
    return key.Open(HKEY_LOCAL_MACHINE, path, KEY_READ) == ERROR_SUCCESS;
}

// The folder above one given with its closing backslash, with its own.
std::wstring ParentOf(const std::wstring& folder) {
    const size_t end = folder.find_last_of(L'\\', folder.size() - 2);
    return end == std::wstring::npos ? std::wstring() : folder.substr(0, end + 1);
}

// A folder of Brisvane's, and the maker's above it when that is then empty. Whether it is gone.
bool RemoveFolder(const std::wstring& folder) {
    RemoveOwnFolderTree(folder);
    if (DirectoryExists(folder))
        return false;
    ::RemoveDirectoryW(ParentOf(folder).c_str()); // only when empty
    return true;
}

} // namespace

UserMessage Uninstall(const InstallWatch& watch) {
    // The records say what to put back: they go last.
    UserMessage result = RestoreAndStopRotation(watch);
    if (result.outcome == Outcome::Cancelled)
        return result;
    if (result.outcome == Outcome::NotServed)
        result = Inform(L""); // Windows 8: nothing of the logon screen's was Brisvane's
    std::vector<std::wstring> removed, kept;

    // The Group Policy's task, which the installer (or the first /policy) made.
    if (ReadTask(PolicyTask).exists) {
        const std::wstring task = std::wstring(RotationTaskFolder) + L"\\" + PolicyTaskName;
        if (const HRESULT hr = RemoveTask(PolicyTask); SUCCEEDED(hr))
            removed.push_back(Text(IDS_UNINSTALL_TASK, {task}));
        else
            kept.push_back(Text(IDS_UNINSTALL_TASK_KEPT, {task, TaskErrorText(hr)}));
    }
    if (KeyExists(EventSourceKey)) {
        if (::RegDeleteTreeW(HKEY_LOCAL_MACHINE, EventSourceKey) == ERROR_SUCCESS)
            removed.push_back(Text(IDS_UNINSTALL_EVENT_SOURCE, {EventSourceName}));
        else
            kept.push_back(Text(IDS_UNINSTALL_EVENT_SOURCE_KEPT, {EventSourceName}));
    }
    // An installer's copy is the installer's to remove.
    const std::wstring installed = InstalledProgramFolder();
    if (!installed.empty() && DirectoryExists(installed) &&
        ::CompareStringOrdinal(installed.c_str(), -1, GetProgramFolder().c_str(), -1, TRUE) != CSTR_EQUAL) {
        if (RemoveFolder(installed))
            removed.push_back(AsTheUserKnowsIt(installed));
        else
            kept.push_back(Text(IDS_UNINSTALL_FOLDER_KEPT, {AsTheUserKnowsIt(installed)}));
    }
    // What could not be put back keeps the records that say how, for the next try.
    const std::wstring data = DataFolder();
    if (result.outcome != Outcome::Done) {
        kept.push_back(Text(IDS_UNINSTALL_RECORDS_KEPT, {ProductKey, AsTheUserKnowsIt(data)}));
    } else if (!data.empty() && DirectoryExists(data)) {
        // ProgramData takes anyone's folders: only levels that are plain folders of the system's or the
        // administrators' (and made theirs alone to change again) are Brisvane's to remove.
        std::wstring fault;
        if (MakeDataFolder(fault).empty())
            kept.push_back(fault);
        else if (RemoveFolder(data))
            removed.push_back(AsTheUserKnowsIt(data));
        else
            kept.push_back(Text(IDS_UNINSTALL_FOLDER_KEPT, {AsTheUserKnowsIt(data)}));
    }
    if (result.outcome == Outcome::Done && KeyExists(ProductKey)) {
        if (::RegDeleteTreeW(HKEY_LOCAL_MACHINE, ProductKey) == ERROR_SUCCESS)
            removed.push_back(L"HKEY_LOCAL_MACHINE\\" + std::wstring(ProductKey));
        else
            kept.push_back(KeyNotRemovedLine(ProductKey));
        RegistryKey maker;
        if (maker.Open(HKEY_LOCAL_MACHINE, MakerKey, KEY_READ) == ERROR_SUCCESS && maker.Empty())
            ::RegDeleteKeyW(HKEY_LOCAL_MACHINE, MakerKey);
    }

    std::wstring text = result.text;
    if (!removed.empty())
        text += (text.empty() ? L"" : L"\n") +
                Text(IDS_UNINSTALL_REMOVED, {Join(removed, Text(IDS_UNINSTALL_SEPARATOR))});
    for (const std::wstring& line : kept)
        text += (text.empty() ? L"" : L"\n") + line;
    if (text.empty())
        text = Text(IDS_UNINSTALL_NOTHING_LEFT);
    if (kept.empty())
        return {result.icon, text, result.outcome};
    return Warn(text, result.outcome != Outcome::Done ? result.outcome : Outcome::NotSaved);
}
