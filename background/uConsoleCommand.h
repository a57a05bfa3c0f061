// Runs one command line through cmd.exe, hidden, and collects what it prints.
#pragma once

#include <string>

// Runs "cmd.exe /C " + command in workingDir and returns its standard output and standard error,
// in the order they arrived. Window messages keep being dispatched until the command has ended.
// Empty when the command cannot be started.
std::wstring RunConsoleCommand(const std::wstring& command, const std::wstring& workingDir);
