// Runs a program (or a command line through cmd.exe), hidden, and collects what it prints.
#pragma once

#include "common/LowRights.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

// What may bound a run: an event that ends it when set, a time limit from its start, variables its
// environment has in place of this process's, and the sandbox its programs run in (by default none: they
// run with this process's token). A sandboxed program's environment is made from nothing: SystemRoot and
// the variables given. Its standard input is `input` (nothing when null), and it inherits no handle but
// that and its output's; with closeInput, the runner owns `input` and closes it once the programs have
// started (or could not be), so that nothing of this process keeps their input open while they run.
struct RunOptions {
    HANDLE cancel = nullptr;
    DWORD timeLimit = INFINITE; // milliseconds
    std::vector<std::pair<std::wstring, std::wstring>> environment;
    const Sandbox* sandbox = nullptr;
    HANDLE input = nullptr;
    bool closeInput = false;
};

enum class RunEnd { Finished, NotStarted, Cancelled, TimedOut };

struct RunResult {
    RunEnd end = RunEnd::NotStarted;
    std::wstring output; // standard output and standard error, in the order they arrived
    std::string bytes;   // the same as they came, for output that is not text
    DWORD exitCode = 0; // once Finished; of several commands, the first that is not 0
};

// Runs the system's cmd.exe (by its full path, without AutoRun commands) with the command in workingDir and
// returns its standard output and standard error, in the order they arrived. The calling thread waits, dispatching no window messages: a window runs it
// on a Job. Empty when the command cannot be started.
std::wstring RunConsoleCommand(const std::wstring& command, const std::wstring& workingDir);
// The same, bounded. Everything the command starts runs in one job: a run that is cancelled or passes
// its time limit ends with all of it, and so does every run of a program that ends or is ended.
RunResult RunConsoleCommand(const std::wstring& command, const std::wstring& workingDir, const RunOptions& options);
// Several commands at once, in one job, bound together: their output is collected as it arrives, and the
// run ends when the last of them has (or all of them, cancelled or out of time).
RunResult RunConsoleCommands(const std::vector<std::wstring>& commands, const std::wstring& workingDir,
                             const RunOptions& options);
// Runs a program by its full path, with nothing searched for and no command interpreter between,
// otherwise as RunConsoleCommand does.
RunResult RunConsoleProgram(const std::wstring& program, const std::wstring& arguments, const std::wstring& workingDir,
                            const RunOptions& options = {});
RunResult RunConsolePrograms(const std::wstring& program, const std::vector<std::wstring>& argumentLists,
                             const std::wstring& workingDir, const RunOptions& options);
