#include "common/ProcessRunner.h"

#include "common/Handles.h"
#include "common/uFunctions.h"
#include "common/Worker.h"

#include <string>

namespace {

// What is left of a time limit that began at `start`.
DWORD Remaining(DWORD start, DWORD limit) {
    if (limit == INFINITE)
        return INFINITE;
    const DWORD elapsed = ::GetTickCount() - start;
    return elapsed < limit ? limit - elapsed : 0;
}

// An anonymous pipe cannot be waited on, so the read end is a uniquely named pipe opened for
// overlapped reads: the run then sleeps on its event, the cancel event and the time limit together.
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

// Reads the pipe until the child side has closed it (or reading fails), or until `stop` is signalled
// or the time is up. True when the pipe ended.
bool ReadToEnd(HANDLE pipe, std::string& output, HANDLE stop, DWORD start, DWORD timeLimit) {
    UniqueKernelHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event)
        return true;
    char buffer[4096];
    for (;;) {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = event.Get();
        DWORD got = 0;
        if (!::ReadFile(pipe, buffer, sizeof(buffer), &got, &overlapped)) {
            if (::GetLastError() != ERROR_IO_PENDING)
                return true; // ERROR_BROKEN_PIPE: the child side has closed
            if (WaitForAny({event.Get(), stop}, Remaining(start, timeLimit)) != 0) {
                ::CancelIo(pipe);
                ::GetOverlappedResult(pipe, &overlapped, &got, TRUE);
                return false;
            }
            if (!::GetOverlappedResult(pipe, &overlapped, &got, TRUE))
                return true;
        }
        if (got == 0)
            return true;
        // Console output is text: a NUL ends the piece it stands in.
        const std::string_view piece(buffer, got);
        output.append(piece.substr(0, piece.find('\0')));
    }
}

// This process's environment with some variables set otherwise, as CreateProcessW takes it.
std::vector<wchar_t> EnvironmentWith(const std::vector<std::pair<std::wstring, std::wstring>>& changes) {
    std::vector<wchar_t> block;
    const auto add = [&](const std::wstring& entry) { block.insert(block.end(), entry.c_str(), entry.c_str() + entry.size() + 1); };
    if (wchar_t* current = ::GetEnvironmentStringsW()) {
        for (const wchar_t* entry = current; *entry; entry += ::lstrlenW(entry) + 1) {
            const std::wstring text = entry;
            // "=C:=C:\..." entries have no name before their first "=".
            const size_t equals = text.find(L'=', 1);
            const std::wstring name = text.substr(0, equals);
            bool changed = false;
            for (const auto& [variable, value] : changes)
                changed = changed || ::CompareStringOrdinal(name.c_str(), -1, variable.c_str(), -1, TRUE) == CSTR_EQUAL;
            if (!changed)
                add(text);
        }
        ::FreeEnvironmentStringsW(current);
    }
    for (const auto& [variable, value] : changes)
        add(variable + L"=" + value);
    block.push_back(L'\0');
    return block;
}

// A job that ends everything in it when its last handle goes, also when this process is ended.
UniqueKernelHandle KillOnCloseJob() {
    UniqueKernelHandle job(::CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (job && !::SetInformationJobObject(job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits)))
        job.Reset();
    return job;
}

// This process's token with the administrators' group for deny only and no privileges but the one to
// traverse folders: for a program that parses outside input. Empty when it cannot be made.
UniqueKernelHandle LowRightsToken() {
    HANDLE own = nullptr, restricted = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY, &own))
        return {};
    const UniqueKernelHandle process(own);
    BYTE admins[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof(admins);
    if (!::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins, &size))
        return {};
    SID_AND_ATTRIBUTES denied = {admins, 0};
    if (!::CreateRestrictedToken(process.Get(), DISABLE_MAX_PRIVILEGE, 1, &denied, 0, nullptr, 0, nullptr, &restricted))
        return {};
    return UniqueKernelHandle(restricted);
}

// The processes of one run, each started suspended so that it is in the run's job before it can start
// anything. Out of a job this program may itself run in, where that job allows it (Windows 7 nests no
// jobs). In a process group of its own, so that Ctrl+C in a console stops it only through this program.
class RunProcesses {
public:
    // With a token, each runs as it says.
    explicit RunProcesses(HANDLE token) : token_(token), job_(KillOnCloseJob()), inJob_(static_cast<bool>(job_)) {}
    RunProcesses(const RunProcesses&) = delete;
    RunProcesses& operator=(const RunProcesses&) = delete;

    bool Start(const wchar_t* application, std::wstring& commandLine, std::vector<wchar_t>& environment,
               const std::wstring& workingDir, STARTUPINFOW& startup) {
        const DWORD flags =
            CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP | (environment.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT);
        PROCESS_INFORMATION process = {};
        void* const block = environment.empty() ? nullptr : environment.data();
        const auto create = [&](DWORD extra) {
            if (token_)
                return ::CreateProcessAsUserW(token_, application, commandLine.data(), nullptr, nullptr, TRUE,
                                              flags | extra, block, workingDir.c_str(), &startup, &process) != FALSE;
            return ::CreateProcessW(application, commandLine.data(), nullptr, nullptr, TRUE, flags | extra, block,
                                    workingDir.c_str(), &startup, &process) != FALSE;
        };
        if (!(create(job_ ? CREATE_BREAKAWAY_FROM_JOB : 0) || (job_ && create(0))))
            return false;
        processes_.emplace_back(process.hProcess);
        const UniqueKernelHandle thread(process.hThread);
        inJob_ = inJob_ && ::AssignProcessToJobObject(job_.Get(), process.hProcess);
        ::ResumeThread(thread.Get());
        return true;
    }

    // Ends every process (and, through the job, whatever they started) and waits a little for each.
    void EndAll() {
        if (inJob_)
            ::TerminateJobObject(job_.Get(), 1);
        for (const UniqueKernelHandle& process : processes_) {
            if (!inJob_)
                ::TerminateProcess(process.Get(), 1);
            ::WaitForSingleObject(process.Get(), 5000);
        }
    }

    const std::vector<UniqueKernelHandle>& Processes() const { return processes_; }

private:
    HANDLE token_;
    const UniqueKernelHandle job_;
    bool inJob_;
    std::vector<UniqueKernelHandle> processes_;
};

// Runs the command lines hidden and at once, the program named by `application` or, when that is null, by
// each line; their output goes into one pipe, and the run ends when the last of them has.
RunResult Run(const wchar_t* application, std::vector<std::wstring> commandLines, const std::wstring& workingDir,
              const RunOptions& options) {
    const DWORD start = ::GetTickCount();
    RunResult result;
    UniqueKernelHandle readEnd, writeEnd;
    if (!CreateOutputPipe(readEnd, writeEnd))
        return result;

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd.Get();
    startup.hStdError = writeEnd.Get();

    std::vector<wchar_t> environment;
    if (!options.environment.empty())
        environment = EnvironmentWith(options.environment);
    const UniqueKernelHandle token = options.lowRights ? LowRightsToken() : UniqueKernelHandle();
    if (options.lowRights && !token)
        return result;
    RunProcesses run(token.Get());
    for (std::wstring& commandLine : commandLines) {
        if (!run.Start(application, commandLine, environment, workingDir, startup)) {
            run.EndAll();
            return result;
        }
    }
    // Our copy of the write end must go, or the pipe never reports its end.
    writeEnd.Reset();

    std::string output;
    bool ended = ReadToEnd(readEnd.Get(), output, options.cancel, start, options.timeLimit);
    // Should reading have stopped early, a child still writing must not block on a pipe nobody reads.
    readEnd.Reset();
    for (const UniqueKernelHandle& process : run.Processes())
        ended = ended &&
                WaitForAny({process.Get(), options.cancel}, Remaining(start, options.timeLimit)) == 0;
    result.output = AnsiToWide(output);
    if (ended) {
        result.end = RunEnd::Finished;
        // The first failure is the run's.
        for (const UniqueKernelHandle& process : run.Processes())
            if (result.exitCode == 0)
                ::GetExitCodeProcess(process.Get(), &result.exitCode);
        return result;
    }
    result.end = options.cancel && ::WaitForSingleObject(options.cancel, 0) == WAIT_OBJECT_0 ? RunEnd::Cancelled
                                                                                            : RunEnd::TimedOut;
    run.EndAll();
    return result;
}

} // namespace

std::wstring RunConsoleCommand(const std::wstring& command, const std::wstring& workingDir) {
    return RunConsoleCommand(command, workingDir, RunOptions{}).output;
}

RunResult RunConsoleCommand(const std::wstring& command, const std::wstring& workingDir, const RunOptions& options) {
    return RunConsoleCommands({command}, workingDir, options);
}

RunResult RunConsoleCommands(const std::vector<std::wstring>& commands, const std::wstring& workingDir,
                             const RunOptions& options) {
    std::vector<std::wstring> lines;
    for (const std::wstring& command : commands)
        lines.push_back(L"cmd.exe /C " + command);
    return Run(nullptr, lines, workingDir, options);
}

RunResult RunConsoleProgram(const std::wstring& program, const std::wstring& arguments, const std::wstring& workingDir,
                            const RunOptions& options) {
    return RunConsolePrograms(program, {arguments}, workingDir, options);
}

RunResult RunConsolePrograms(const std::wstring& program, const std::vector<std::wstring>& argumentLists,
                             const std::wstring& workingDir, const RunOptions& options) {
    std::vector<std::wstring> lines;
    for (const std::wstring& arguments : argumentLists)
        lines.push_back(L"\"" + program + L"\" " + arguments);
    return Run(program.c_str(), lines, workingDir, options);
}
