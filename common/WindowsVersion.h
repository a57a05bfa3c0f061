// Which Windows this is, truly: the manifest's compatibility entries do not change the answer.
#pragma once

#include <windows.h>

struct WindowsVersion {
    DWORD major = 0, minor = 0, build = 0;
};
WindowsVersion TrueWindowsVersion();

// Where the picture behind the sign-in goes.
enum class LogonTarget {
    LogonBackground, // Windows 7 (and Vista, as ever): the logon screen's custom background
    NotServed, // Windows 8 and 8.1
    LockScreen, // Windows 10 and 11: the lock screen of every user, which the sign-in screen shows too
};
LogonTarget TargetOf(const WindowsVersion& version);
inline LogonTarget ThisWindowsTarget() { return TargetOf(TrueWindowsVersion()); }

// From Windows 10 1903 (build 18362) the sign-in screen blurs its picture unless a policy says not.
inline bool BlursTheSignInPicture(const WindowsVersion& version) {
    return version.major > 10 || (version.major == 10 && version.build >= 18362);
}
