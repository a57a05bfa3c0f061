// A console program run to its end, with what it printed.
#pragma once

#include "tests/TestSupport.h"

#include <windows.h>

#include <string>

// What a program printed and how it ended. A slow machine makes any conversion long enough to be
// reported: those lines are kept apart from the rest of standard error.
struct Ran {
    DWORD code = 0xFFFFFFFF;
    std::string out, err;
    std::string progress;
};

inline const std::string kStillConverting = "Still converting the picture: a large one takes a while.\r\n";

inline std::string ReadAvailable(HANDLE pipe) {
    DWORD available = 0;
    if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0)
        return {};
    std::string text(available, '\0');
    DWORD got = 0;
    ::ReadFile(pipe, text.data(), available, &got, nullptr);
    text.resize(got);
    return text;
}

// Runs the command line (program first) in the folder, with its output and errors in two pipes.
inline Ran RunProgram(const std::wstring& commandLine, const std::wstring& folder = GetProgramFolder()) {
    Ran ran;
    SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
    UniqueKernelHandle outRead, outWrite, errRead, errWrite;
    ::CreatePipe(outRead.Receive(), outWrite.Receive(), &inherit, 1 << 16);
    ::CreatePipe(errRead.Receive(), errWrite.Receive(), &inherit, 1 << 16);
    ::SetHandleInformation(outRead.Get(), HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(errRead.Get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = outWrite.Get();
    startup.hStdError = errWrite.Get();
    PROCESS_INFORMATION info = {};
    if (!StartProcess(nullptr, commandLine, TRUE, CREATE_NO_WINDOW, folder.c_str(), startup, info)) {
        ran.err = "could not be started";
        return ran;
    }
    UniqueKernelHandle process(info.hProcess), thread(info.hThread);
    outWrite.Reset();
    errWrite.Reset();
    // What it prints fits the pipes, so it never waits for us; and a helper it started (the converter,
    // the console host) may keep a pipe open after it has ended, so the end of the program counts.
    if (::WaitForSingleObject(process.Get(), TimeLimit(120000)) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.Get(), 1);
        ran.err = "did not end within two minutes";
        return ran;
    }
    ::GetExitCodeProcess(process.Get(), &ran.code);
    ran.out = ReadAvailable(outRead.Get());
    ran.err = ReadAvailable(errRead.Get());
    for (size_t at; (at = ran.err.find(kStillConverting)) != std::string::npos;) {
        ran.err.erase(at, kStillConverting.size());
        ran.progress += kStillConverting;
    }
    return ran;
}

