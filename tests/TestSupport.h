// Small helpers shared by the Windows test programs.
#pragma once

#include "common/Files.h"
#include "common/Handles.h"
#include "common/OwnFolders.h"

#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// A time limit of a test, longer where Windows programs run slower than natively: the emulated machine
// that runs the 32-bit build on hosts without 32-bit support says how much (BRISVANE_TIME_SCALE).
inline DWORD TimeLimit(DWORD milliseconds) {
    wchar_t scale[16] = {};
    const DWORD n = ::GetEnvironmentVariableW(L"BRISVANE_TIME_SCALE", scale, 16);
    const unsigned long factor = n > 0 && n < 16 ? std::wcstoul(scale, nullptr, 10) : 1;
    return milliseconds * (factor > 0 ? factor : 1);
}

// How many times to run a sequence that failed only now and then: as often as asked where Windows
// programs run at their own speed, a third as often where they run many times slower (one round there
// costs what all of them cost here). The native run of the same sources repeats it in full.
inline int Rounds(int rounds) { return TimeLimit(1) > 1 ? std::max(1, rounds / 3) : rounds; }

// Polls for that long, not stretched: for a check that nothing more happens once what would cause it
// is over. True once the condition held.
inline bool HoldsWithin(const std::function<bool()>& condition, DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (condition())
            return true;
        if (::GetTickCount() - start >= milliseconds)
            return false;
        ::Sleep(10);
    }
}

// Polls until the condition holds or the (stretched) time is up; true when it held.
inline bool WaitUntil(const std::function<bool()>& condition, DWORD milliseconds = 20000) {
    return HoldsWithin(condition, TimeLimit(milliseconds));
}

// The threads a process has now.
inline std::vector<DWORD> ThreadsOf(DWORD processId) {
    std::vector<DWORD> threads;
    UniqueKernelHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    if (!snapshot || !::Thread32First(snapshot.Get(), &entry))
        return threads;
    do {
        if (entry.th32OwnerProcessID == processId)
            threads.push_back(entry.th32ThreadID);
    } while (::Thread32Next(snapshot.Get(), &entry));
    return threads;
}

// Runs the action, then waits (stretched) until every thread the process started during it has ended:
// the work it started is over. False when one is still running at the limit.
inline bool ThreadsStartedEnd(DWORD processId, const std::function<void()>& action, DWORD milliseconds = 20000) {
    const std::vector<DWORD> before = ThreadsOf(processId);
    action();
    std::vector<UniqueKernelHandle> started;
    for (const DWORD thread : ThreadsOf(processId))
        if (std::find(before.begin(), before.end(), thread) == before.end())
            started.emplace_back(::OpenThread(SYNCHRONIZE, FALSE, thread));
    const DWORD limit = TimeLimit(milliseconds);
    for (const UniqueKernelHandle& thread : started)
        if (thread && ::WaitForSingleObject(thread.Get(), limit) != WAIT_OBJECT_0)
            return false;
    return true;
}

// The processors this machine can run programs on at once.
inline DWORD Processors() {
    SYSTEM_INFO system;
    ::GetSystemInfo(&system);
    return system.dwNumberOfProcessors;
}

// A fresh folder under the temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    explicit TempFolder(const std::wstring& name) : path_(GetTempDir() + L"brisvane-tests\\" + name + L"\\") {
        ::CreateDirectoryW((GetTempDir() + L"brisvane-tests").c_str(), nullptr);
        RemoveTree(path_);
        ::CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~TempFolder() { RemoveTree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, with a trailing "\".
    const std::wstring& Path() const { return path_; }

    static void RemoveTree(const std::wstring& folder) { RemoveOwnFolderTree(folder); }

private:
    std::wstring path_;
};

inline void WriteBytes(const std::wstring& path, const std::string& bytes) {
    UniqueKernelHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (file && !bytes.empty())
        ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

inline std::string ReadBytes(const std::wstring& path) {
    UniqueKernelHandle file(
        ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    std::string bytes;
    if (!file)
        return bytes;
    char buffer[65536];
    DWORD got = 0;
    while (::ReadFile(file.Get(), buffer, sizeof(buffer), &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    return bytes;
}

// UTF-8, for test messages and files the helpers write.
inline std::string Narrow(const std::wstring& w) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(n, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

inline std::wstring Utf8ToWide(const std::string& s) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(n, L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// The fixtures the build made beside the test programs.
inline std::wstring Fixture(const std::wstring& name) { return GetProgramFolder() + L"fixtures\\" + name; }

// A registry value as stored: its type and raw data, or type REG_NONE with no data when absent.
struct RawValue {
    DWORD type = REG_NONE;
    std::string data;
    bool exists = false;
};

inline RawValue ReadRawValue(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view = 0) {
    RawValue value;
    UniqueKey k;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, k.Receive()) != ERROR_SUCCESS)
        return value;
    char buffer[1024];
    DWORD size = sizeof(buffer);
    if (::RegQueryValueExW(k.Get(), name.c_str(), nullptr, &value.type, reinterpret_cast<BYTE*>(buffer), &size) ==
        ERROR_SUCCESS) {
        value.exists = true;
        value.data.assign(buffer, size);
    }
    return value;
}

inline void SetRawValue(HKEY root, const std::wstring& key, const std::wstring& name, DWORD type,
                        const std::string& data, REGSAM view = 0) {
    UniqueKey k;
    ::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, k.Receive(), nullptr);
    ::RegSetValueExW(k.Get(), name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                     static_cast<DWORD>(data.size()));
}

// A value put back as it was when the object goes, however the test ends: the lane's later tests read it.
class ValueKeptAsItWas {
public:
    ValueKeptAsItWas(HKEY root, std::wstring key, std::wstring name)
        : root_(root), key_(std::move(key)), name_(std::move(name)), was_(ReadRawValue(root_, key_, name_)) {}
    ~ValueKeptAsItWas() {
        if (was_.exists) {
            SetRawValue(root_, key_, name_, was_.type, was_.data);
            return;
        }
        UniqueKey k;
        if (::RegOpenKeyExW(root_, key_.c_str(), 0, KEY_SET_VALUE, k.Receive()) == ERROR_SUCCESS)
            ::RegDeleteValueW(k.Get(), name_.c_str());
    }
    ValueKeptAsItWas(const ValueKeptAsItWas&) = delete;
    ValueKeptAsItWas& operator=(const ValueKeptAsItWas&) = delete;

private:
    HKEY root_;
    std::wstring key_, name_;
    RawValue was_;
};

inline bool KeyExists(HKEY root, const std::wstring& key, REGSAM view = 0) {
    UniqueKey k;
    return ::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, k.Receive()) == ERROR_SUCCESS;
}

inline std::string Dword(DWORD v) { return std::string(reinterpret_cast<const char*>(&v), sizeof(v)); }

// A REG_SZ's data as stored, its terminator included.
inline std::string TextData(const std::wstring& text) {
    return std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t));
}

// The Windows that programs started while the object lives are told they run on. "win7", "win81" and
// "win10" are Wine's own setting for the one program named; "win11", which this Wine does not know, is
// the version the registry holds (10.0, build 22000), for every program started meanwhile, in both
// registry views, and put back as it was afterwards.
class TellsWindows {
public:
    TellsWindows(const std::wstring& program, const std::wstring& version)
        : appDefaults_(L"Software\\Wine\\AppDefaults\\" + program), windows11_(version == L"win11") {
        if (!windows11_) {
            SetRawValue(HKEY_CURRENT_USER, appDefaults_, L"Version", REG_SZ, TextData(version));
            return;
        }
        // All read before any is written: the views may share the key.
        for (const REGSAM view : kViews)
            for (const auto& [name, text] : kWindows11)
                saved_.push_back(ReadRawValue(HKEY_LOCAL_MACHINE, kVersionKey, name, view));
        for (const REGSAM view : kViews)
            for (const auto& [name, text] : kWindows11)
                SetRawValue(HKEY_LOCAL_MACHINE, kVersionKey, name, REG_SZ, TextData(text), view);
    }
    ~TellsWindows() {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, appDefaults_.c_str());
        auto was = saved_.begin();
        for (const REGSAM view : kViews) {
            for (const auto& [name, text] : kWindows11) {
                if (was == saved_.end())
                    return;
                if (was->exists) {
                    SetRawValue(HKEY_LOCAL_MACHINE, kVersionKey, name, was->type, was->data, view);
                } else {
                    UniqueKey key;
                    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kVersionKey, 0, KEY_SET_VALUE | view, key.Receive()) ==
                        ERROR_SUCCESS)
                        ::RegDeleteValueW(key.Get(), name);
                }
                ++was;
            }
        }
    }
    TellsWindows(const TellsWindows&) = delete;
    TellsWindows& operator=(const TellsWindows&) = delete;

private:
    static constexpr wchar_t kVersionKey[] = L"Software\\Microsoft\\Windows NT\\CurrentVersion";
    static constexpr REGSAM kViews[] = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};
    static constexpr std::pair<const wchar_t*, const wchar_t*> kWindows11[] = {
        {L"CurrentVersion", L"10.0"}, {L"CurrentBuildNumber", L"22000"}, {L"CurrentBuild", L"22000"},
        {L"CSDVersion", L""}};
    const std::wstring appDefaults_;
    const bool windows11_;
    std::vector<RawValue> saved_;
};

// CreateProcessW, tried again when Wine refuses a start with an internal error while an earlier
// program is still going away; a later try then works. Says on stderr what failed.
inline bool StartProcess(const wchar_t* exe, std::wstring commandLine, BOOL inheritHandles, DWORD flags,
                         const wchar_t* folder, STARTUPINFOW& startup, PROCESS_INFORMATION& info) {
    for (int attempt = 1;; ++attempt) {
        if (::CreateProcessW(exe, commandLine.data(), nullptr, nullptr, inheritHandles, flags, nullptr, folder,
                             &startup, &info))
            return true;
        const DWORD error = ::GetLastError();
        std::fprintf(stderr, "cannot start %s (error %lu, attempt %d)\n", Narrow(commandLine).c_str(), error,
                     attempt);
        if (error != ERROR_INTERNAL_ERROR || attempt == 3)
            return false;
        ::Sleep(500);
    }
}

// Counts the ticks of a 50 ms timer of a hidden window of this thread: they arrive only while the
// thread dispatches its window messages.
class TimerTicks {
public:
    TimerTicks() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"BrisvaneTestTicks";
        ::RegisterClassW(&wc);
        window_ = ::CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&ticks_));
        ::SetTimer(window_, 1, 50, nullptr);
    }
    ~TimerTicks() { ::DestroyWindow(window_); }
    TimerTicks(const TimerTicks&) = delete;
    TimerTicks& operator=(const TimerTicks&) = delete;
    int Count() const { return ticks_; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_TIMER)
            ++*reinterpret_cast<int*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
    HWND window_ = nullptr;
    int ticks_ = 0;
};

// While it lives, a registry key below `parent` can be neither opened nor created: the parent is
// made anew as a volatile key, and a volatile key takes no lasting keys below it.
class UnopenableKeysBelow {
public:
    UnopenableKeysBelow(HKEY root, const std::wstring& parent, REGSAM view = 0)
        : root_(root), parent_(parent), view_(view) {
        Remove();
        UniqueKey key;
        ::RegCreateKeyExW(root_, parent_.c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS | view_, nullptr,
                          key.Receive(), nullptr);
    }
    ~UnopenableKeysBelow() { Remove(); }
    UnopenableKeysBelow(const UnopenableKeysBelow&) = delete;
    UnopenableKeysBelow& operator=(const UnopenableKeysBelow&) = delete;

private:
    void Remove() {
        const size_t last = parent_.find_last_of(L'\\');
        UniqueKey above;
        if (::RegOpenKeyExW(root_, parent_.substr(0, last).c_str(), 0, KEY_ALL_ACCESS | view_, above.Receive()) ==
            ERROR_SUCCESS)
            ::RegDeleteTreeW(above.Get(), parent_.substr(last + 1).c_str());
    }
    HKEY root_;
    std::wstring parent_;
    REGSAM view_;
};

// An environment variable set for as long as the object lives; programs started meanwhile inherit it.
class EnvironmentVariable {
public:
    EnvironmentVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
        wchar_t buffer[32768];
        const DWORD n = ::GetEnvironmentVariableW(name, buffer, 32768);
        had_ = n > 0 && n < 32768;
        if (had_)
            saved_.assign(buffer, n);
        ::SetEnvironmentVariableW(name, value.c_str());
    }
    ~EnvironmentVariable() { ::SetEnvironmentVariableW(name_, had_ ? saved_.c_str() : nullptr); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    const wchar_t* name_;
    std::wstring saved_;
    bool had_ = false;
};

// How many processes of that executable name run now, in any session of this machine.
inline int CountProcesses(const wchar_t* exeName) {
    UniqueKernelHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    int count = 0;
    for (bool more = snapshot && ::Process32FirstW(snapshot.Get(), &entry); more;
         more = ::Process32NextW(snapshot.Get(), &entry))
        count += ::lstrcmpiW(entry.szExeFile, exeName) == 0;
    return count;
}
