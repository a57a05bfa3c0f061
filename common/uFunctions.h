// Stateless helpers: system folders, files, versions, shell "open" and text conversion.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

// Folder results end with one "\" so that names can be appended directly.
std::wstring GetSystemDir();
std::wstring GetTempDir();
std::wstring GetSpecialFolderPath(int csidl);
// The folder of the running executable, with a trailing "\".
std::wstring GetProgramFolder();
std::wstring GetProgramPath();

// The file's size in bytes, or -1 when no such entry exists.
int64_t GetFileSizeByName(const std::wstring& path);
// "major.minor.release.build" of the file version, or " " when there is none.
std::wstring GetFileVersionStr(const std::wstring& path);
// True for an existing file (links followed); folders do not count.
bool FileExists(const std::wstring& path);
// The picture the desktop of this process's user shows: the file the wallpaper setting names, or where
// that is gone, the copy Windows keeps of it; empty for none.
std::wstring DesktopPictureFile();
bool DirectoryExists(const std::wstring& path);
// Opens a web address as the desktop's user (OpenAsDesktopUser): false when it could not, and the
// user is to be told the address instead.
bool ShellOpen(const std::wstring& address);

// The texts one after another, with the separator between them.
std::wstring Join(const std::vector<std::wstring>& texts, const std::wstring& separator);
// Removes leading and trailing blanks and control characters.
std::wstring Trim(const std::wstring& text);
// Every occurrence of `from` (letter case ignored) replaced by `to`, scanning left to right.
std::wstring ReplaceAllIgnoringCase(const std::wstring& text, const std::wstring& from, const std::wstring& to);
// 8-bit text in the system's ANSI code page, up to its first NUL, as wide text.
std::wstring AnsiToWide(std::string_view text);
