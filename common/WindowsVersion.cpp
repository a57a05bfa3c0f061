/*
 * Asks ntdll for the running Windows version and sorts it by major and minor number into a logon
 * target.
 */
#include "common/WindowsVersion.h"

WindowsVersion TrueWindowsVersion() {
    // GetVersionEx answers what the manifest allows; RtlGetVersion the truth.
    using RtlGetVersionProc = LONG(WINAPI*)(OSVERSIONINFOW*);
    const FARPROC address = ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
    // Without the routine the version stays 0.0, which TargetOf maps to LogonBackground.
    if (!address)
        return {};
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    reinterpret_cast<RtlGetVersionProc>(reinterpret_cast<void (*)()>(address))(&version);
    return {version.dwMajorVersion, version.dwMinorVersion, version.dwBuildNumber};
}

LogonTarget TargetOf(const WindowsVersion& version) {
    if (version.major >= 10)
        return LogonTarget::LockScreen;
    // 6.2 and 6.3 stop here; 6.1 falls through.
    if (version.major == 6 && version.minor >= 2)
        return LogonTarget::NotServed;
    return LogonTarget::LogonBackground;
}
