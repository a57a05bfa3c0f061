// The copy of Brisvane.com that the rotation's task runs as SYSTEM: in Program Files, where only the
// system and administrators can change it, never where the zip was unpacked.
#pragma once

#include "common/UserMessage.h"

#include <string>

// %ProgramFiles%\Quillmoth\Brisvane\ as this program sees it (Program Files (x86) for the 32-bit program on
// 64-bit Windows), with a closing backslash; empty when the system names none.
std::wstring InstalledProgramFolder();
// Its Brisvane.com.
std::wstring InstalledTaskProgram();

// The program the task is to run, or why there is none (a fault that stops).
struct TaskProgram {
    std::wstring path;
    UserMessage fault = GoOn();
};
// Makes sure the installed folder holds this program's Brisvane.com, library\convert.exe and
// library\policy.xml: copied from programFolder where they are missing or differ, unless the installed
// Brisvane.com is of a newer version; each copy is checked byte for byte. Nothing is copied when the
// program runs from there.
TaskProgram InstallTaskProgram(const std::wstring& programFolder);

// Whether the program at that path is the Brisvane.exe the installer put in place (and so updated by its
// next version), rather than one unpacked from the zip.
bool InstalledByTheInstaller(const std::wstring& program);
