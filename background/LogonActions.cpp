/*
 * Writes the logon background's on/off switch and moves named pictures into a subfolder without
 * overwriting what is there, both reporting failure through their return value.
 */
#include "background/LogonActions.h"

#include "background/LogonLocations.h"
#include "common/Registry.h"

#include <windows.h>

UserMessage SetLogonBackgroundSwitch(bool on, const UserMessage& noKey) {
    return StoreDword(HKEY_LOCAL_MACHINE, LogonBackgroundKey, LogonBackgroundValue, on ? 1 : 0, LogonBackgroundView,
                      noKey);
}

std::vector<std::wstring> SetResolutionPicturesAside(const std::vector<std::wstring>& names) {
    const std::wstring from = LogonBackgroundsFolder(), to = SetAsideFolder();
    ::CreateDirectoryW(to.c_str(), nullptr);
    std::vector<std::wstring> notMoved;
    for (const std::wstring& name : names) {
        const size_t dot = name.find_last_of(L'.');
        bool moved = false;
        // An earlier picture of that name stays; this one gets "name (2).jpg" and so on.
        for (int n = 1; n < 100 && !moved; ++n) {
            const std::wstring target =
                n == 1 ? name : name.substr(0, dot) + L" (" + std::to_wstring(n) + L")" + name.substr(dot);
            // Flags of 0 mean no replacing and no copying to another volume; the target is a
            // subfolder of the source, so a rename is enough.
            moved = ::MoveFileExW((from + name).c_str(), (to + target).c_str(), 0);
            // Only a taken name is worth trying another number for; an error such as access denied
            // would come back each time.
            if (!moved && ::GetLastError() != ERROR_ALREADY_EXISTS && ::GetLastError() != ERROR_FILE_EXISTS)
                break;
        }
        if (!moved)
            notMoved.push_back(name);
    }
    return notMoved;
}
