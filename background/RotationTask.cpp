#include "background/RotationTask.h"

#include "common/Language.h"
#include "common/LateBound.h"
#include "common/Text.h"
#include "resources/Texts.h"

#include <taskschd.h>

#include <cwchar>

namespace {

// GetFolder answers the one for a missing folder, GetTask and DeleteTask the other for a missing task.
bool IsMissing(HRESULT hr) {
    // As HRESULTs these are 0x80070003 and 0x80070002. S_OK is neither, so callers may ask this
    // before they test for success.
    return hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

// Only called once Connect found oleaut32.
UniqueBstr Bstr(const std::wstring& text) { return UniqueBstr(late::SysAllocString(text.c_str())); }

// Builds a new string character by character, so an ampersand that one replacement brings in is
// not escaped again. A program under a folder named R&D needs this, or the task's XML would not
// parse.
std::wstring XmlEscaped(const std::wstring& text) {
    std::wstring escaped;
    for (const wchar_t c : text) {
        switch (c) {
        case L'&': escaped += L"&amp;"; break;
        case L'<': escaped += L"&lt;"; break;
        case L'>': escaped += L"&gt;"; break;
        case L'"': escaped += L"&quot;"; break;
        case L'\'': escaped += L"&apos;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// In whatever apartment the thread has. CoInitializeSecurity is left alone: it is the process's to call
// once, and the scheduler's defaults serve.
HRESULT Connect(UniqueCom<ITaskService>& service) {
    // A late-bound function that was not found is a null pointer, so this stands before the first
    // call through one. The error chosen is not one IsMissing knows: callers report it instead of
    // taking the task for absent.
    if (!late::CoCreateInstance || !late::SysAllocString || !late::SysFreeString)
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    const HRESULT hr = late::CoCreateInstance(__uuidof(TaskScheduler), nullptr, CLSCTX_INPROC_SERVER,
                                              __uuidof(ITaskService), reinterpret_cast<void**>(service.Receive()));
    if (FAILED(hr))
        return hr;
    // Empty VARIANTs for server, user, domain and password mean this computer and the caller's own
    // identity.
    const VARIANT local = {};
    return service.Get()->Connect(local, local, local, local);
}

HRESULT OpenFolder(ITaskService* service, const wchar_t* path, UniqueCom<ITaskFolder>& folder) {
    // The temporary BSTR lives until the call has returned.
    return service->GetFolder(Bstr(path).Get(), folder.Receive());
}

HRESULT OpenOrCreateFolder(ITaskService* service, UniqueCom<ITaskFolder>& folder) {
    HRESULT hr = OpenFolder(service, RotationTaskFolder, folder);
    // Leaves with an opened folder as well as with any other failure; only a missing folder goes
    // on to be created.
    if (!IsMissing(hr))
        return hr;
    UniqueCom<ITaskFolder> root;
    hr = OpenFolder(service, L"\\", root);
    if (FAILED(hr))
        return hr;
    const VARIANT inherited = {};
    hr = root.Get()->CreateFolder(Bstr(RotationTaskFolder).Get(), inherited, folder.Receive());
    // Made meanwhile by another run.
    if (hr == HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS))
        hr = OpenFolder(service, RotationTaskFolder, folder);
    return hr;
}

HRESULT RegisterIn(ITaskFolder* folder, const TaskKind& kind, const std::wstring& program) {
    const UniqueBstr system = Bstr(L"S-1-5-18");
    VARIANT user = {};
    user.vt = VT_BSTR;
    user.bstrVal = system.Get();
    const VARIANT none = {};
    UniqueCom<IRegisteredTask> task;
    return folder->RegisterTask(Bstr(kind.name).Get(), Bstr(TaskXml(kind, program)).Get(),
                                TASK_CREATE_OR_UPDATE, user, none, TASK_LOGON_SERVICE_ACCOUNT, none, task.Receive());
}

// The folder goes when nothing else is in it: a folder that is not empty is refused by the system.
HRESULT RemoveFolderIfEmpty(ITaskService* service) {
    UniqueCom<ITaskFolder> root;
    HRESULT hr = OpenFolder(service, L"\\", root);
    // Root is asked for the name without its leading backslash, which the + 1 skips.
    if (SUCCEEDED(hr))
        hr = root.Get()->DeleteFolder(Bstr(RotationTaskFolder + 1).Get(), 0);
    // The condition is the whole of both tests: a folder already gone or still in use by other
    // tasks counts as success, and any other result is passed on.
    return IsMissing(hr) || hr == HRESULT_FROM_WIN32(ERROR_DIR_NOT_EMPTY) ? S_OK : hr;
}

void ReadRuns(IRegisteredTask* task, RotationTaskState& state) {
    VARIANT_BOOL enabled = VARIANT_FALSE;
    // VARIANT_TRUE is -1, so the value is compared with VARIANT_FALSE and not with 1. A failed
    // read counts as not enabled.
    state.enabled = task->get_Enabled(&enabled) == S_OK && enabled != VARIANT_FALSE;
    // Whether it ran is told by S_OK alone: "has not run" is a success code too, with nothing written.
    DATE lastRun = 0;
    // The order matters: the date is converted only when one was given and the conversion function
    // was found. A DATE counts days from 30 December 1899, so 1.5 is noon on the 31st. If the
    // conversion fails, ran stays false.
    state.ran = task->get_LastRunTime(&lastRun) == S_OK && late::VariantTimeToSystemTime &&
                late::VariantTimeToSystemTime(lastRun, &state.lastRun);
    LONG result = 0;
    state.resultKnown = task->get_LastTaskResult(&result) == S_OK;
    // Otherwise lastResult keeps its default S_OK, which looks like a successful run, so check
    // resultKnown before using it.
    if (state.resultKnown)
        state.lastResult = result;
}

std::wstring ProgramOf(IRegisteredTask* task) {
    UniqueCom<ITaskDefinition> definition;
    UniqueCom<IActionCollection> actions;
    UniqueCom<IAction> action;
    UniqueCom<IExecAction> exec;
    UniqueBstr path;
    // Each call needs the object the one before it delivered, and the chain stops at the first
    // failure. Actions are numbered from 1. An action that starts no program fails at
    // QueryInterface, and a null path is caught before a string is made from it.
    if (FAILED(task->get_Definition(definition.Receive())) ||
        FAILED(definition.Get()->get_Actions(actions.Receive())) ||
        FAILED(actions.Get()->get_Item(1, action.Receive())) ||
        FAILED(action.Get()->QueryInterface(__uuidof(IExecAction), reinterpret_cast<void**>(exec.Receive()))) ||
        FAILED(exec.Get()->get_Path(path.Receive())) || !path)
        return {};
    return path.Get();
}

} // namespace

// What the Task Scheduler's window shows of each task.
const TaskKind RotationTask = {RotationTaskName, L"/next", IDS_TASK_ROTATION_DESCRIPTION};
const TaskKind PolicyTask = {PolicyTaskName, L"/policy", IDS_TASK_POLICY_DESCRIPTION};

std::wstring TaskXml(const TaskKind& kind, const std::wstring& program) {
    return LR"(<?xml version="1.0" encoding="UTF-16"?>
<Task version="1.2" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">
  <RegistrationInfo>
    <Author>Brisvane</Author>
    <Description>)" +
           XmlEscaped(Text(kind.description)) + LR"(</Description>
  </RegistrationInfo>
  <Triggers>
    <BootTrigger>
      <Enabled>true</Enabled>
    </BootTrigger>
    <LogonTrigger>
      <Enabled>true</Enabled>
    </LogonTrigger>
    <SessionStateChangeTrigger>
      <Enabled>true</Enabled>
      <StateChange>SessionUnlock</StateChange>
    </SessionStateChangeTrigger>
  </Triggers>
  <Principals>
    <Principal id="Author">
      <UserId>S-1-5-18</UserId>
      <RunLevel>HighestAvailable</RunLevel>
    </Principal>
  </Principals>
  <Settings>
    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>
    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>
    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>
    <AllowHardTerminate>true</AllowHardTerminate>
    <StartWhenAvailable>true</StartWhenAvailable>
    <RunOnlyIfNetworkAvailable>false</RunOnlyIfNetworkAvailable>
    <AllowStartOnDemand>true</AllowStartOnDemand>
    <Enabled>true</Enabled>
    <Hidden>false</Hidden>
    <RunOnlyIfIdle>false</RunOnlyIfIdle>
    <WakeToRun>false</WakeToRun>
    <ExecutionTimeLimit>PT10M</ExecutionTimeLimit>
    <Priority>7</Priority>
  </Settings>
  <Actions Context="Author">
    <Exec>
      <Command>)" +
           XmlEscaped(program) + LR"(</Command>
      <Arguments>)" + XmlEscaped(kind.arguments) + LR"(</Arguments>
    </Exec>
  </Actions>
</Task>
)";
}

std::wstring TaskErrorText(HRESULT hr) {
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const UniqueLocalMemory textMemory(text);
    const std::wstring message = n > 0 ? Trim(std::wstring(text, n)) : std::wstring();
    wchar_t code[16] = {};
    std::swprintf(code, 16, L"(0x%08X)", static_cast<unsigned>(hr));
    return message.empty() ? code : message + L" " + code;
}

HRESULT RegisterTask(const TaskKind& kind, const std::wstring& program) {
    const ComApartment com(COINIT_APARTMENTTHREADED);
    UniqueCom<ITaskService> service;
    UniqueCom<ITaskFolder> folder;
    HRESULT hr = Connect(service);
    if (SUCCEEDED(hr))
        hr = OpenOrCreateFolder(service.Get(), folder);
    if (SUCCEEDED(hr))
        hr = RegisterIn(folder.Get(), kind, program);
    return hr;
}

HRESULT RemoveTask(const TaskKind& kind) {
    const ComApartment com(COINIT_APARTMENTTHREADED);
    UniqueCom<ITaskService> service;
    UniqueCom<ITaskFolder> folder;
    HRESULT hr = Connect(service);
    if (SUCCEEDED(hr))
        hr = OpenFolder(service.Get(), RotationTaskFolder, folder);
    if (IsMissing(hr))
        return S_OK;
    if (SUCCEEDED(hr))
        hr = folder.Get()->DeleteTask(Bstr(kind.name).Get(), 0);
    if (SUCCEEDED(hr) || IsMissing(hr))
        hr = RemoveFolderIfEmpty(service.Get());
    return hr;
}

RotationTaskState ReadTask(const TaskKind& kind) {
    RotationTaskState state;
    const ComApartment com(COINIT_APARTMENTTHREADED);
    UniqueCom<ITaskService> service;
    UniqueCom<ITaskFolder> folder;
    UniqueCom<IRegisteredTask> task;
    HRESULT hr = Connect(service);
    if (SUCCEEDED(hr))
        hr = OpenFolder(service.Get(), RotationTaskFolder, folder);
    if (SUCCEEDED(hr))
        hr = folder.Get()->GetTask(Bstr(kind.name).Get(), task.Receive());
    if (IsMissing(hr))
        return state;
    if (FAILED(hr)) {
        state.error = TaskErrorText(hr);
        return state;
    }
    state.exists = true;
    ReadRuns(task.Get(), state);
    state.program = ProgramOf(task.Get());
    return state;
}
