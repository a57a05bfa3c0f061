#include "background/uConsoleCommand.h"

#include "common/Handles.h"
#include "common/uFunctions.h"
#include "common/uMessages.h"

#include <string>

namespace {

// An anonymous pipe cannot be waited on, so the read end is a uniquely named pipe opened for
// overlapped reads: the UI thread then sleeps on its event and on window messages together.
bool CreateOutputPipe(UniqueKernelHandle& readEnd, UniqueKernelHandle& writeEnd) {
    static LONG serial = 0;
    const std::wstring name = L"\\\\.\\pipe\\Brisvane.Console." + std::to_wstring(::GetCurrentProcessId()) + L"." +
                              std::to_wstring(::InterlockedIncrement(&serial));
    readEnd.Reset(::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED |
                                                       FILE_FLAG_FIRST_PIPE_INSTANCE,
                                     PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 4096, 4096, 0,
                                     nullptr));
    if (!readEnd)
        return false;
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    writeEnd.Reset(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(writeEnd);
}

// Reads the pipe until the child side has closed it (or reading fails).
void ReadToEnd(HANDLE pipe, std::string& output) {
    UniqueKernelHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event)
        return;
    char buffer[4096];
    for (;;) {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = event.Get();
        DWORD got = 0;
        if (!::ReadFile(pipe, buffer, sizeof(buffer), &got, &overlapped)) {
            if (::GetLastError() != ERROR_IO_PENDING)
                return; // ERROR_BROKEN_PIPE: the child side has closed
            WaitProcessingMessages(event.Get());
            if (!::GetOverlappedResult(pipe, &overlapped, &got, TRUE))
                return;
        }
        if (got == 0)
            return;
        // Console output is text: a NUL ends the piece it stands in.
        const std::string_view piece(buffer, got);
        output.append(piece.substr(0, piece.find('\0')));
    }
}

// Runs the command line hidden, the program named by `application` or, when that is null, by the line.
std::wstring Run(const wchar_t* application, std::wstring commandLine, const std::wstring& workingDir) {
    ProcessMessages();
    UniqueKernelHandle readEnd, writeEnd;
    if (!CreateOutputPipe(readEnd, writeEnd))
        return {};

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd.Get();
    startup.hStdError = writeEnd.Get();

    PROCESS_INFORMATION process = {};
    const bool started = ::CreateProcessW(application, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          workingDir.c_str(), &startup, &process);
    // Our copy of the write end must go, or the pipe never reports its end.
    writeEnd.Reset();
    if (!started)
        return {};
    UniqueKernelHandle processHandle(process.hProcess), threadHandle(process.hThread);

    std::string output;
    ReadToEnd(readEnd.Get(), output);
    // Should reading have stopped early, a child still writing must not block on a pipe nobody reads.
    readEnd.Reset();
    WaitProcessingMessages(processHandle.Get());
    return AnsiToWide(output);
}

} // namespace

std::wstring RunConsoleCommand(const std::wstring& command, const std::wstring& workingDir) {
    return Run(nullptr, L"cmd.exe /C " + command, workingDir);
}

std::wstring RunConsoleProgram(const std::wstring& program, const std::wstring& arguments,
                               const std::wstring& workingDir) {
    return Run(program.c_str(), L"\"" + program + L"\" " + arguments, workingDir);
}
