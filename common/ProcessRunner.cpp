#include "common/ProcessRunner.h"

#include "common/Handles.h"
#include "common/Job.h"
#include "common/Text.h"

#include <string>

namespace {

// Large enough that a picture's pixels pass in few reads.
constexpr DWORD kPipeBuffer = 64 * 1024;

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
                                     PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, kPipeBuffer, kPipeBuffer, 0,
                                     nullptr));
    if (!readEnd)
        return false;
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    writeEnd.Reset(::CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(writeEnd);
}

// Reads the pipe until the child side has closed it (or reading fails), or until `stop` is signalled
// or the time is up: its bytes as they came, and as text. True when the pipe ended.
bool ReadToEnd(HANDLE pipe, std::string& bytes, std::string& text, HANDLE stop, DWORD start, DWORD timeLimit) {
    UniqueKernelHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event)
        return true;
    std::vector<char> buffer(kPipeBuffer);
    for (;;) {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = event.Get();
        DWORD got = 0;
        if (!::ReadFile(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &got, &overlapped)) {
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
        const std::string_view piece(buffer.data(), got);
        bytes.append(piece);
        text.append(piece.substr(0, piece.find('\0')));
    }
}

void AddVariable(std::vector<wchar_t>& block, const std::wstring& entry) {
    block.insert(block.end(), entry.c_str(), entry.c_str() + entry.size() + 1);
}

// The run's environment as CreateProcessW takes it: this process's with some variables set otherwise, or
// for a sandbox, only SystemRoot and those variables.
std::vector<wchar_t> Environment(const RunOptions& options) {
    std::vector<wchar_t> block;
    if (options.sandbox) {
        wchar_t windows[MAX_PATH] = {};
        const UINT n = ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
        if (n > 0 && n < MAX_PATH)
            AddVariable(block, L"SystemRoot=" + std::wstring(windows, n));
    } else if (wchar_t* current = ::GetEnvironmentStringsW()) {
        for (const wchar_t* entry = current; *entry; entry += ::lstrlenW(entry) + 1) {
            const std::wstring text = entry;
            // "=C:=C:\..." entries have no name before their first "=".
            const std::wstring name = text.substr(0, text.find(L'=', 1));
            bool changed = false;
            for (const auto& [variable, value] : options.environment)
                changed = changed || ::CompareStringOrdinal(name.c_str(), -1, variable.c_str(), -1, TRUE) == CSTR_EQUAL;
            if (!changed)
                AddVariable(block, text);
        }
        ::FreeEnvironmentStringsW(current);
    }
    for (const auto& [variable, value] : options.environment)
        AddVariable(block, variable + L"=" + value);
    block.push_back(L'\0');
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

// The handles a program is to inherit, and those alone, as CreateProcess takes them in its start-up list.
class InheritedHandles {
public:
    explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        buffer_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data());
        if (size == 0 || !::InitializeProcThreadAttributeList(list, 1, 0, &size))
            return;
        list_ = list;
        if (!::UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                         handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
            ::DeleteProcThreadAttributeList(list_);
            list_ = nullptr;
        }
    }
    ~InheritedHandles() {
        if (list_)
            ::DeleteProcThreadAttributeList(list_);
    }
    InheritedHandles(const InheritedHandles&) = delete;
    InheritedHandles& operator=(const InheritedHandles&) = delete;

    LPPROC_THREAD_ATTRIBUTE_LIST List() const { return list_; }

private:
    std::vector<HANDLE> handles_;
    std::vector<BYTE> buffer_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// The processes of one run, each started suspended so that it is in its job before it can start
// anything: the run's job, out of a job this program may itself run in where that job allows it (Windows
// 7 nests no jobs), or in a sandbox, a job of the sandbox's own for each, which it must be in to run at all.
// In a process group of its own, so that Ctrl+C in a console stops it only through this program.
class RunProcesses {
public:
    explicit RunProcesses(const Sandbox* sandbox)
        : sandbox_(sandbox), job_(sandbox ? UniqueKernelHandle() : KillOnCloseJob()), inJob_(true) {}
    RunProcesses(const RunProcesses&) = delete;
    RunProcesses& operator=(const RunProcesses&) = delete;

    bool Start(const wchar_t* application, std::wstring& commandLine, std::vector<wchar_t>& environment,
               const std::wstring& workingDir, STARTUPINFOEXW& startup) {
        UniqueKernelHandle ownJob = sandbox_ ? sandbox_->MakeJob() : UniqueKernelHandle();
        if (sandbox_ && !ownJob)
            return false;
        const HANDLE job = sandbox_ ? ownJob.Get() : job_.Get();
        const DWORD flags = CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP | EXTENDED_STARTUPINFO_PRESENT |
                            (environment.empty() ? 0 : CREATE_UNICODE_ENVIRONMENT);
        PROCESS_INFORMATION process = {};
        const auto create = [&](DWORD extra) {
            void* const variables = environment.empty() ? nullptr : environment.data();
            auto* info = reinterpret_cast<STARTUPINFOW*>(&startup);
            if (sandbox_)
                return ::CreateProcessAsUserW(sandbox_->Token(), application, commandLine.data(), nullptr, nullptr,
                                              TRUE, flags | extra, variables, workingDir.c_str(), info,
                                              &process) != FALSE;
            return ::CreateProcessW(application, commandLine.data(), nullptr, nullptr, TRUE, flags | extra, variables,
                                    workingDir.c_str(), info, &process) != FALSE;
        };
        if (!(create(job ? CREATE_BREAKAWAY_FROM_JOB : 0) || (job && create(0))))
            return false;
        processes_.emplace_back(process.hProcess);
        const UniqueKernelHandle thread(process.hThread);
        const bool assigned = job && ::AssignProcessToJobObject(job, process.hProcess);
        if (sandbox_ && !assigned) {
            // Never run with less than its limits.
            ::TerminateProcess(process.hProcess, 1);
            ::WaitForSingleObject(process.hProcess, 5000);
            processes_.pop_back();
            return false;
        }
        inJob_ = inJob_ && assigned;
        if (ownJob)
            jobs_.push_back(std::move(ownJob));
        ::ResumeThread(thread.Get());
        return true;
    }

    // Ends every process (and, through the jobs, whatever they started) and waits a little for each.
    void EndAll() {
        if (inJob_ && job_)
            ::TerminateJobObject(job_.Get(), 1);
        for (const UniqueKernelHandle& job : jobs_)
            ::TerminateJobObject(job.Get(), 1);
        for (const UniqueKernelHandle& process : processes_) {
            if (!inJob_)
                ::TerminateProcess(process.Get(), 1);
            ::WaitForSingleObject(process.Get(), 5000);
        }
    }

    const std::vector<UniqueKernelHandle>& Processes() const { return processes_; }

private:
    const Sandbox* const sandbox_;
    const UniqueKernelHandle job_;
    std::vector<UniqueKernelHandle> jobs_;
    bool inJob_;
    std::vector<UniqueKernelHandle> processes_;
};

// An inheritable copy of the handle, for a program's standard input.
UniqueKernelHandle InheritableCopy(HANDLE handle) {
    UniqueKernelHandle copy;
    if (handle)
        ::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), copy.Receive(), 0, TRUE,
                          DUPLICATE_SAME_ACCESS);
    return copy;
}

// A hidden window, the input given, and one pipe for both outputs; only the listed handles inherited.
STARTUPINFOEXW HiddenStartup(HANDLE input, HANDLE output, LPPROC_THREAD_ATTRIBUTE_LIST inherited) {
    STARTUPINFOEXW startup = {};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.StartupInfo.wShowWindow = SW_HIDE;
    startup.StartupInfo.hStdInput = input;
    startup.StartupInfo.hStdOutput = output;
    startup.StartupInfo.hStdError = output;
    startup.lpAttributeList = inherited;
    return startup;
}

// Runs the program (by its full path) once for each command line, hidden and at once; their output goes
// into one pipe, and the run ends when the last of them has.
RunResult Run(const wchar_t* application, std::vector<std::wstring> commandLines, const std::wstring& workingDir,
              const RunOptions& options) {
    const DWORD start = ::GetTickCount();
    RunResult result;
    UniqueKernelHandle given(options.closeInput ? options.input : nullptr);
    UniqueKernelHandle readEnd, writeEnd;
    if (!CreateOutputPipe(readEnd, writeEnd))
        return result;
    UniqueKernelHandle input = InheritableCopy(options.input);
    if (options.input && !input)
        return result;
    std::vector<HANDLE> inherited = {writeEnd.Get()};
    if (input)
        inherited.push_back(input.Get());
    const InheritedHandles handles(inherited);
    if (!handles.List())
        return result;

    STARTUPINFOEXW startup = HiddenStartup(input.Get(), writeEnd.Get(), handles.List());
    std::vector<wchar_t> environment;
    if (options.sandbox || !options.environment.empty())
        environment = Environment(options);
    RunProcesses run(options.sandbox);
    for (std::wstring& commandLine : commandLines) {
        if (!run.Start(application, commandLine, environment, workingDir, startup)) {
            run.EndAll();
            return result;
        }
    }
    // Our copies of the handles must go, or the pipe never reports its end.
    writeEnd.Reset();
    input.Reset();
    given.Reset();

    std::string output, text;
    bool ended = ReadToEnd(readEnd.Get(), output, text, options.cancel, start, options.timeLimit);
    // Should reading have stopped early, a child still writing must not block on a pipe nobody reads.
    readEnd.Reset();
    for (const UniqueKernelHandle& process : run.Processes())
        ended = ended &&
                WaitForAny({process.Get(), options.cancel}, Remaining(start, options.timeLimit)) == 0;
    result.output = AnsiToWide(text);
    result.bytes = std::move(output);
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

// The system's command interpreter, by its full path: never one found beside the program or in the
// current folder.
std::wstring CommandInterpreter() {
    wchar_t folder[MAX_PATH] = {};
    const UINT n = ::GetSystemDirectoryW(folder, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(folder, n) + L"\\cmd.exe" : std::wstring();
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
    const std::wstring cmd = CommandInterpreter();
    if (cmd.empty())
        return {};
    std::vector<std::wstring> arguments;
    // /D: no AutoRun commands of the registry; /S /C "...": the line between the outer quotes as it is.
    for (const std::wstring& command : commands)
        arguments.push_back(L"/D /S /C \"" + command + L"\"");
    return RunConsolePrograms(cmd, arguments, workingDir, options);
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
