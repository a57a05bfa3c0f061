// Folders of Brisvane's own in the system's places (ProgramData, Program Files): each level made with its
// descriptor, or, where one is there already, taken only as a plain folder of the system's, the
// administrators' or TrustedInstaller's, and protected again through a handle opened on it, never by its
// name, which a link could send elsewhere. Nothing a user without administrator rights made is used.
#pragma once

#include <string>
#include <vector>

// Who may use a level: every user may read it (and run what it holds), or nobody but the system and the
// administrators may even open it. Either way only they may change it.
enum class FolderAccess { EveryoneReads, AdministratorsOnly };

struct FolderLevel {
    std::wstring name;
    FolderAccess access;
};

// Makes the levels below `base` (a folder of the system's, with a closing backslash) Brisvane's, from the
// top down. The full path with a closing backslash, or empty with `fault` saying why, as the user reads it.
std::wstring MakeOwnFolders(const std::wstring& base, const std::vector<FolderLevel>& levels, std::wstring& fault);

// %ProgramData%\Quillmoth\Brisvane\ as the system names ProgramData, which every user may read (the lock
// screen shows its pictures before anyone signs in); empty when the system names none.
std::wstring DataFolder();
// The same, made Brisvane's; empty with `fault` when it cannot be.
std::wstring MakeDataFolder(std::wstring& fault);
// Its folder "Work", of the system and administrators alone: where conversions run and leave their last
// picture.
std::wstring MakeWorkFolder(std::wstring& fault);

// Whether the name is a plain file name: no folder, drive or stream in it, no "." or "..".
bool IsPlainName(const std::wstring& name);

// Removes the folder and everything in it through handles, never following a link: a link, the folder
// given included, is removed itself and what it points to stays. Files are removed as they are found;
// nothing stops at the first that cannot be.
void RemoveOwnFolderTree(const std::wstring& folder);
