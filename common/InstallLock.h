// One install or restore at a time on the machine, whoever starts it: the window, a script, the rotation's
// task, another user's session. Only SYSTEM and Administrators can make or open the lock, so no one else
// can hold it to stop installs.
#pragma once

#include "common/Handles.h"

#include <windows.h>

#include <functional>
#include <string>

// How long a run waits for another: an install takes seconds, so a lock held longer is held by a run
// that is stuck.
inline constexpr DWORD InstallLockPatience = 60000;

enum class LockResult { Taken, Cancelled, HeldTooLong };

// What an install or restore says when it gave up waiting.
std::wstring InstallLockHeldTooLongText();

struct PrivateNamespaceTraits {
    using Type = HANDLE;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) { ::ClosePrivateNamespace(h, 0); }
};

class InstallLock {
public:
    InstallLock();
    ~InstallLock();
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;

    // Waits until no other run holds the lock, for at most `patience` milliseconds, and takes it;
    // `waiting` is told first when it has to wait. Without a lock (the system would not make one) the run
    // goes on: its files are its own all the same.
    LockResult Take(HANDLE cancel, const std::function<void()>& waiting, DWORD patience = InstallLockPatience);

private:
    UniqueHandle<PrivateNamespaceTraits> namespace_;
    UniqueKernelHandle mutex_;
    bool owned_ = false;
};
