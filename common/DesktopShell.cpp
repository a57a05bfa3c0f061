#include "common/DesktopShell.h"

#include "common/LateBound.h"

#include <exdisp.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlobj.h>

namespace {

// SID_STopLevelBrowser, spelt out so that no GUID library is needed.
constexpr GUID kTopLevelBrowser = {0x4c96be40, 0x915c, 0x11cf, {0x99, 0xd3, 0x00, 0xaa, 0x00, 0x4a, 0xe8, 0x37}};

template <typename I, typename From>
HRESULT As(From* object, UniqueCom<I>& result) {
    return object->QueryInterface(__uuidof(I), reinterpret_cast<void**>(result.Receive()));
}

// The desktop's shell window, from the shell's list of its windows, which lives in Explorer.
HRESULT DesktopWindow(UniqueCom<IDispatch>& window) {
    UniqueCom<IShellWindows> windows;
    HRESULT hr = late::CoCreateInstance(__uuidof(ShellWindows), nullptr, CLSCTX_LOCAL_SERVER, __uuidof(IShellWindows),
                                        reinterpret_cast<void**>(windows.Receive()));
    if (FAILED(hr))
        return hr;
    VARIANT desktop = {};
    desktop.vt = VT_I4;
    desktop.lVal = CSIDL_DESKTOP;
    VARIANT none = {};
    long handle = 0;
    // SWFO_NEEDDISPATCH asks for the window's IDispatch, which the next steps need, and not only
    // for its handle.
    hr = windows.Get()->FindWindowSW(&desktop, &none, SWC_DESKTOP, &handle, SWFO_NEEDDISPATCH, window.Receive());
    // S_FALSE: no desktop window is registered.
    return hr == S_OK && window ? S_OK : E_FAIL;
}

// The automation object of the desktop's folder view, whose Application is the desktop's shell.
HRESULT DesktopShellDispatch(UniqueCom<IShellDispatch2>& shell) {
    // Each step below runs only while hr is a success, so the first failure skips the rest and its
    // code is returned.
    UniqueCom<IDispatch> window;
    UniqueCom<IServiceProvider> services;
    UniqueCom<IShellBrowser> browser;
    UniqueCom<IShellView> view;
    UniqueCom<IDispatch> background;
    UniqueCom<IShellFolderViewDual> folderView;
    UniqueCom<IDispatch> application;
    HRESULT hr = DesktopWindow(window);
    if (SUCCEEDED(hr))
        hr = As(window.Get(), services);
    if (SUCCEEDED(hr))
        hr = services.Get()->QueryService(kTopLevelBrowser, __uuidof(IShellBrowser),
                                          reinterpret_cast<void**>(browser.Receive()));
    if (SUCCEEDED(hr))
        hr = browser.Get()->QueryActiveShellView(view.Receive());
    if (SUCCEEDED(hr))
        hr = view.Get()->GetItemObject(SVGIO_BACKGROUND, __uuidof(IDispatch), reinterpret_cast<void**>(background.Receive()));
    if (SUCCEEDED(hr))
        hr = As(background.Get(), folderView);
    if (SUCCEEDED(hr))
        hr = folderView.Get()->get_Application(application.Receive());
    // A success code with a null pointer would otherwise make As call through null.
    if (SUCCEEDED(hr) && !application)
        hr = E_FAIL;
    if (SUCCEEDED(hr))
        hr = As(application.Get(), shell);
    return hr;
}

} // namespace

bool OpenAsDesktopUser(const std::wstring& address) {
    if (!late::CoCreateInstance || !late::SysAllocString || !late::SysFreeString)
        return false;
    // Declared before shell, so destroyed after it: interfaces must be released before the thread
    // leaves COM.
    const ComApartment com(COINIT_APARTMENTTHREADED);
    UniqueCom<IShellDispatch2> shell;
    const UniqueBstr file(late::SysAllocString(address.c_str()));
    const UniqueBstr open(late::SysAllocString(L"open"));
    if (!file || !open || FAILED(DesktopShellDispatch(shell)))
        return false;
    // An empty VARIANT stands for an argument not given, here the parameters and the directory.
    VARIANT none = {};
    VARIANT verb = {};
    verb.vt = VT_BSTR;
    // Only borrowed from open, which keeps ownership; clearing verb as well would free the string
    // twice.
    verb.bstrVal = open.Get();
    VARIANT show = {};
    show.vt = VT_I4;
    show.lVal = SW_SHOWNORMAL;
    return SUCCEEDED(shell.Get()->ShellExecute(file.Get(), none, none, verb, show));
}

bool ShellOpen(const std::wstring& address) {
    // Never from this process: its rights would pass to the browser.
    return OpenAsDesktopUser(address);
}
