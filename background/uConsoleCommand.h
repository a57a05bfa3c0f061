// Runs one command line through cmd.exe (or one program), hidden, and collects what it prints.
#pragma once

#include <string>

// Runs "cmd.exe /C " + command in workingDir and returns its standard output and standard error,
// in the order they arrived. Window messages keep being dispatched until the command has ended.
// Empty when the command cannot be started.
std::wstring RunConsoleCommand(const std::wstring& command, const std::wstring& workingDir);
// Runs a program by its full path, with nothing searched for and no command interpreter between,
// otherwise as RunConsoleCommand does.
std::wstring RunConsoleProgram(const std::wstring& program, const std::wstring& arguments,
                               const std::wstring& workingDir);
