// Functions of the system DLLs that start-up does not need: the shell, COM and its automation types, the
// common dialogs and the Internet client. Each is looked up at its first call, so that loading those DLLs,
// with all they load in turn, costs nothing until a command needs them. Every build takes this same path.
// Also the functions that not every supported Windows has, and the handles closed through late functions.
#pragma once

#include "common/Handles.h"

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <msi.h>
#include <shellapi.h>
#include <shlobj.h>
#include <wininet.h>

#include <atomic>
#include <utility>

// The address of `name` in the DLL `dll` of the system folder, or nullptr when either is missing.
FARPROC LateProcAddress(const wchar_t* dll, const char* name);
// The same for a DLL of a side-by-side assembly the manifest names (the common controls, version 6):
// loaded by name, which the manifest redirects, and so only after LoadDllsFromTheSystemFolderOnly.
FARPROC SideBySideProcAddress(const wchar_t* dll, const char* name);

// From the call on, DLLs loaded by name come from the system folder only, never from the program's folder
// or the current folder. Called first thing, before anything can load a DLL.
void LoadDllsFromTheSystemFolderOnly();

// One function of a system DLL, F being the type of its declaration (decltype(&::ShellExecuteW)).
// Test it before calling: it is false when the DLL or the function cannot be found.
template <typename F>
class LateBound {
public:
    using Finder = FARPROC (*)(const wchar_t* dll, const char* name);
    constexpr LateBound(const wchar_t* dll, const char* name, Finder find = LateProcAddress)
        : dll_(dll), name_(name), find_(find) {}
    LateBound(const LateBound&) = delete;
    LateBound& operator=(const LateBound&) = delete;

    explicit operator bool() const { return Get() != nullptr; }
    template <typename... Args>
    decltype(auto) operator()(Args&&... args) const {
        return Get()(std::forward<Args>(args)...);
    }

private:
    // Any thread may look it up; all of them find the same address.
    F Get() const {
        FARPROC address = address_.load(std::memory_order_acquire);
        if (!address) {
            address = find_(dll_, name_);
            address_.store(address, std::memory_order_release);
        }
        // Through the generic function pointer type, which converts to any other.
        return reinterpret_cast<F>(reinterpret_cast<void (*)()>(address));
    }

    const wchar_t* dll_;
    const char* name_;
    Finder find_;
    mutable std::atomic<FARPROC> address_{nullptr};
};

namespace late {

inline constinit LateBound<decltype(&::SHGetSpecialFolderLocation)> SHGetSpecialFolderLocation{
    L"shell32.dll", "SHGetSpecialFolderLocation"};
inline constinit LateBound<decltype(&::SHGetPathFromIDListW)> SHGetPathFromIDListW{L"shell32.dll",
                                                                                    "SHGetPathFromIDListW"};
inline constinit LateBound<decltype(&::DragQueryFileW)> DragQueryFileW{L"shell32.dll", "DragQueryFileW"};
inline constinit LateBound<decltype(&::DragFinish)> DragFinish{L"shell32.dll", "DragFinish"};
inline constinit LateBound<decltype(&::SHCreateItemFromParsingName)> SHCreateItemFromParsingName{
    L"shell32.dll", "SHCreateItemFromParsingName"};

inline constinit LateBound<decltype(&::CoInitializeEx)> CoInitializeEx{L"ole32.dll", "CoInitializeEx"};
inline constinit LateBound<decltype(&::CoUninitialize)> CoUninitialize{L"ole32.dll", "CoUninitialize"};
inline constinit LateBound<decltype(&::CoCreateInstance)> CoCreateInstance{L"ole32.dll", "CoCreateInstance"};
inline constinit LateBound<decltype(&::CoTaskMemFree)> CoTaskMemFree{L"ole32.dll", "CoTaskMemFree"};

inline constinit LateBound<decltype(&::SysAllocString)> SysAllocString{L"oleaut32.dll", "SysAllocString"};
inline constinit LateBound<decltype(&::SysFreeString)> SysFreeString{L"oleaut32.dll", "SysFreeString"};
inline constinit LateBound<decltype(&::VariantTimeToSystemTime)> VariantTimeToSystemTime{L"oleaut32.dll",
                                                                                          "VariantTimeToSystemTime"};

inline constinit LateBound<decltype(&::GetOpenFileNameW)> GetOpenFileNameW{L"comdlg32.dll", "GetOpenFileNameW"};

// Windows 7 and Vista have one each.
inline constinit LateBound<decltype(&::ChangeWindowMessageFilterEx)> ChangeWindowMessageFilterEx{
    L"user32.dll", "ChangeWindowMessageFilterEx"};
inline constinit LateBound<decltype(&::ChangeWindowMessageFilter)> ChangeWindowMessageFilter{
    L"user32.dll", "ChangeWindowMessageFilter"};

// The version functions' DLL is no KnownDLL: imported, it would be looked for beside the program.
inline constinit LateBound<decltype(&::GetFileVersionInfoSizeW)> GetFileVersionInfoSizeW{L"version.dll",
                                                                                          "GetFileVersionInfoSizeW"};
inline constinit LateBound<decltype(&::GetFileVersionInfoW)> GetFileVersionInfoW{L"version.dll",
                                                                                  "GetFileVersionInfoW"};
inline constinit LateBound<decltype(&::VerQueryValueW)> VerQueryValueW{L"version.dll", "VerQueryValueW"};

// Imported, the common controls would be loaded before the program's first statement, and with them
// their own DLLs (uxtheme), which are no KnownDLLs, from the program's folder.
inline constinit LateBound<decltype(&::InitCommonControlsEx)> InitCommonControlsEx{L"comctl32.dll", "InitCommonControlsEx",
                                                                                  SideBySideProcAddress};

// Windows 8 and later, and Windows 7 with its update KB2533623.
inline constinit LateBound<decltype(&::SetDefaultDllDirectories)> SetDefaultDllDirectories{
    L"kernel32.dll", "SetDefaultDllDirectories"};

// The installer's records: only the update notice asks them.
inline constinit LateBound<decltype(&::MsiLocateComponentW)> MsiLocateComponentW{L"msi.dll", "MsiLocateComponentW"};

inline constinit LateBound<decltype(&::InternetOpenW)> InternetOpenW{L"wininet.dll", "InternetOpenW"};
inline constinit LateBound<decltype(&::InternetCrackUrlW)> InternetCrackUrlW{L"wininet.dll", "InternetCrackUrlW"};
inline constinit LateBound<decltype(&::InternetConnectW)> InternetConnectW{L"wininet.dll", "InternetConnectW"};
inline constinit LateBound<decltype(&::HttpOpenRequestW)> HttpOpenRequestW{L"wininet.dll", "HttpOpenRequestW"};
inline constinit LateBound<decltype(&::HttpSendRequestW)> HttpSendRequestW{L"wininet.dll", "HttpSendRequestW"};
inline constinit LateBound<decltype(&::HttpQueryInfoW)> HttpQueryInfoW{L"wininet.dll", "HttpQueryInfoW"};
inline constinit LateBound<decltype(&::InternetReadFile)> InternetReadFile{L"wininet.dll", "InternetReadFile"};
inline constinit LateBound<decltype(&::InternetCloseHandle)> InternetCloseHandle{L"wininet.dll",
                                                                                  "InternetCloseHandle"};
inline constinit LateBound<decltype(&::InternetSetOptionW)> InternetSetOptionW{L"wininet.dll",
                                                                                "InternetSetOptionW"};

} // namespace late

// Handles closed by a late-bound function: holding one means its DLL is loaded.
struct InternetHandleTraits {
    using Type = HINTERNET;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) { late::InternetCloseHandle(h); }
};

struct ItemListTraits {
    using Type = PIDLIST_ABSOLUTE;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) {
        if (late::CoTaskMemFree)
            late::CoTaskMemFree(h);
    }
};

struct DropTraits {
    using Type = HDROP;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) {
        if (late::DragFinish)
            late::DragFinish(h);
    }
};

struct BstrTraits {
    using Type = BSTR;
    static Type Empty() { return nullptr; }
    static bool IsValid(Type h) { return h != nullptr; }
    static void Close(Type h) { late::SysFreeString(h); }
};

using UniqueInternet = UniqueHandle<InternetHandleTraits>;
using UniqueItemList = UniqueHandle<ItemListTraits>;
using UniqueDrop = UniqueHandle<DropTraits>;
// A BSTR can only exist once oleaut32 is loaded.
using UniqueBstr = UniqueHandle<BstrTraits>;

// COM on this thread for as long as the object lives: nothing when ole32 cannot be loaded or the
// thread already has COM of another kind.
class ComApartment {
public:
    explicit ComApartment(DWORD model)
        : initialized_(late::CoInitializeEx && late::CoUninitialize &&
                       SUCCEEDED(late::CoInitializeEx(nullptr, model))) {}
    ~ComApartment() {
        if (initialized_)
            late::CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialized_;
};
