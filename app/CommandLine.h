// The command line, for scripts and deployment tools: install, restore or tell the state without a
// window, with a result code and one line of text.
#pragma once

#include "background/InstallSteps.h"
#include "common/Language.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// What follows /apply's file: at most one placement, /allshapes, and one of /sharp and /blur; the stored
// choice for what is not given. Nothing when a switch is unknown or given twice.
std::optional<PictureChoice> ChoiceFrom(const std::vector<std::wstring>& switches, PictureChoice stored);

// The usage text, which names the switches and the exit codes.
std::wstring UsageText();

// A leading "/lang <tag>": the language the rest of the command speaks.
struct LanguageSwitch {
    bool given = false; // the arguments began with /lang
    std::wstring tag; // what followed it; empty when nothing did
    const Language* language = nullptr; // the one the tag names; none when it names none
};
// Takes a leading "/lang <tag>" off the arguments; leaves them as they are when they begin otherwise.
LanguageSwitch TakeLanguageSwitch(std::vector<std::wstring>& arguments);

// Runs what the arguments (the program's name left out) ask for, in the language a leading
// "/lang <tag>" names. Prints the one message the window would have shown on its own line, on standard
// error for a failure, and returns the exit code.
int RunCommandLine(std::vector<std::wstring> arguments);

// What Ctrl+C, Ctrl+Break and a closed console call while an install or restore runs: it ends where it
// is, nothing lost.
BOOL WINAPI OnConsoleBreak(DWORD event);

// Writes the text, ended by a line break, to standard output or standard error, if there is one.
void PrintLine(bool toStandardError, const std::wstring& text);
