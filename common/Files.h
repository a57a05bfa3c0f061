// Folders and files: the system's folders, the program's own, and what is at a path.
#pragma once

#include <cstdint>
#include <string>

// Folder results end with one "\" so that names can be appended directly.
std::wstring GetSystemDir();
std::wstring GetTempDir();
std::wstring GetSpecialFolderPath(int csidl);
// The folder of the running executable, with a trailing "\".
std::wstring GetProgramFolder();
std::wstring GetProgramPath();

// The file's size in bytes, or -1 when no such entry exists.
int64_t GetFileSizeByName(const std::wstring& path);
// True for an existing file (links followed); folders do not count.
bool FileExists(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);
// The picture the desktop of this process's user shows: the file the wallpaper setting names, or where
// that is gone, the copy Windows keeps of it; empty for none.
std::wstring DesktopPictureFile();
