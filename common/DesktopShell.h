// Opening a web address as the desktop's user: the shell that draws the desktop, which runs without
// administrator rights, is asked to open it, so that no browser ever starts from this elevated process.
#pragma once

#include <string>

// True once the desktop's shell has taken the address. False where no desktop shell answers (no
// Explorer, Server Core, a service's session): the address is then not opened at all.
bool OpenAsDesktopUser(const std::wstring& address);
// Opens a web address as the desktop's user: false when it could not, and the user is to be told the
// address instead.
bool ShellOpen(const std::wstring& address);
