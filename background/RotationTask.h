// Brisvane's scheduled tasks, in the folder \Brisvane of the task library: the rotation's (`program /next`,
// the next picture of the rotation folder) and the Group Policy's (`program /policy`), each as SYSTEM with
// the highest run level, at start-up, after each sign-in and at each unlock. Every call connects to the
// Task Scheduler anew and says how it went; nothing raises.
#pragma once

#include <windows.h>

#include <string>

inline constexpr wchar_t RotationTaskFolder[] = L"\\Brisvane";
inline constexpr wchar_t RotationTaskName[] = L"Next logon picture";
inline constexpr wchar_t PolicyTaskName[] = L"Apply Group Policy";

// One of the tasks: its name in the folder, the switch it runs the program with, and its description (a
// string table id: the Task Scheduler shows it in the language the task was made in).
struct TaskKind {
    const wchar_t* name;
    const wchar_t* arguments;
    UINT description;
};
extern const TaskKind RotationTask, PolicyTask;

// The task as the Task Scheduler's XML (UTF-16 text, version 1.2 of its schema): boot, logon (any user)
// and session unlock triggers; the local system account at the highest run level; one action, the
// program with the task's switch.
std::wstring TaskXml(const TaskKind& kind, const std::wstring& program);
inline std::wstring RotationTaskXml(const std::wstring& program) { return TaskXml(RotationTask, program); }

// The system's text of a failed call, its HRESULT in hex after it.
std::wstring TaskErrorText(HRESULT hr);
// Creates the task folder when missing and registers the task (created or updated) to run as SYSTEM.
HRESULT RegisterTask(const TaskKind& kind, const std::wstring& program);
inline HRESULT RegisterRotationTask(const std::wstring& program) { return RegisterTask(RotationTask, program); }
// Deletes the task, and the \Brisvane folder when it holds nothing else; S_OK also when there was none.
HRESULT RemoveTask(const TaskKind& kind);
inline HRESULT RemoveRotationTask() { return RemoveTask(RotationTask); }

// What the Task Scheduler tells of the task.
struct RotationTaskState {
    bool exists = false;
    bool enabled = false;
    std::wstring program;      // the Exec action's command, when the system tells it (empty otherwise)
    bool ran = false;          // a last run time was told (S_OK, not SCHED_S_TASK_HAS_NOT_RUN)
    bool resultKnown = false;  // get_LastTaskResult answered S_OK
    HRESULT lastResult = S_OK; // the last run's result (for this program: its exit code)
    SYSTEMTIME lastRun = {};   // local time
    std::wstring error;        // why the scheduler could not be asked (no service, no access), if so
};
RotationTaskState ReadTask(const TaskKind& kind);
inline RotationTaskState ReadRotationTask() { return ReadTask(RotationTask); }
