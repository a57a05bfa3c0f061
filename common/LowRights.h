// Rights for the programs that read outside input: this program runs as administrator or as SYSTEM, they
// run as nobody, as a browser's sandbox runs its renderers.
#pragma once

#include "common/Handles.h"

#include <windows.h>

#include <string>

// What one run as nobody gets: a token whose user and Administrators group only deny, whose only
// privilege is change-notify, whose access is also limited to what Everyone, Users, the restricted SID,
// the logon session (for the desktop it starts on) and a SID of the run's own may do, at low integrity;
// and, for each program, a job of one process with a memory limit that may not switch desktops or touch
// the clipboard, global atoms, others' windows or the session's end. The run's folder, made for it, is the
// one place where the run's SID and low integrity may write; a run without a folder writes nowhere.
class Sandbox {
public:
    // Empty (false) when any part cannot be made: then nothing may run.
    Sandbox(const std::wstring& runFolder, SIZE_T memoryLimit);
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    explicit operator bool() const { return static_cast<bool>(token_); }
    HANDLE Token() const { return token_.Get(); }
    // A new job for one program of the run; empty when it cannot be made with every limit.
    UniqueKernelHandle MakeJob() const;

private:
    UniqueKernelHandle token_;
    SIZE_T memoryLimit_;
};

// Whether a program with the token can open the file for reading.
bool CanRead(HANDLE token, const std::wstring& path);
