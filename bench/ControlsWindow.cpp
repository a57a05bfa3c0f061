// The second yardstick for start-up: a window with the same standard controls as the main window (an
// edit box, buttons, labels, a link, an owner-drawn picture box) with the same texts in the same fonts,
// in the Windows display language, and nothing else. Against it, Brisvane is charged only for what it
// does itself, not for the Common Controls library or for writing Japanese.
#include "common/Language.h"
#include "resources/Texts.h"
#include "ui/FormFont.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

namespace {

HFONT Font(int height, bool bold) {
    const FormFace face = FormFontFace();
    return ::CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, face.charset,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                         face.name.c_str());
}

HWND Add(HWND parent, const wchar_t* className, const std::wstring& text, DWORD style, int x, int y, int w, int h,
         HFONT font, DWORD exStyle = 0) {
    const HWND control = ::CreateWindowExW(exStyle, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, w, h,
                                           parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // Sent to the parent for the SS_OWNERDRAW static. It is the only owner-drawn control here, so
    // there is no need to check which one the item belongs to.
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        ::FillRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        return TRUE;
    }
    // The quit message posted here makes GetMessageW return 0, which ends the loop in wWinMain.
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    UseLanguage(WindowsLanguage());
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_LINK_CLASS |
                                                           ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"ControlsWindow";
    ::RegisterClassW(&windowClass);
    RECT r = {0, 0, 694, 352};
    ::AdjustWindowRectEx(&r, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, FALSE, 0);
    const HWND window = ::CreateWindowExW(0, L"ControlsWindow", L"Controls window",
                                          WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                          CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                          instance, nullptr);
    if (!window)
        return 1;
    const HFONT normal = Font(-11, false), bold = Font(-11, true), heading = Font(-19, false), sub = Font(-12, false);
    Add(window, L"Static", L"Brisvane", SS_LEFT, 93, 11, 200, 24, heading);
    Add(window, L"Static", Text(IDS_MAIN_BANNER_LOGON), SS_LEFT, 93, 40, 300, 16, sub);
    Add(window, L"Static", Text(IDS_MAIN_FILE_LABEL), SS_LEFT, 24, 112, 250, 14, bold);
    Add(window, L"Edit", L"", ES_AUTOHSCROLL | WS_TABSTOP, 24, 136, 440, 23, normal, WS_EX_CLIENTEDGE);
    Add(window, L"Button", L"...", BS_PUSHBUTTON | WS_TABSTOP, 470, 135, 75, 25, normal);
    Add(window, L"Button", Text(IDS_MAIN_APPLY), BS_PUSHBUTTON | WS_TABSTOP, 550, 135, 121, 25, bold);
    Add(window, L"Static", Text(IDS_MAIN_RECOMMENDED_SIZE, {L"1366", L"768"}), SS_LEFT, 24, 172, 300, 14, normal);
    Add(window, L"Static", L"", SS_OWNERDRAW, 23, 193, 162, 92, normal);
    Add(window, L"Static", Text(IDS_STATE_SWITCH_OFF), SS_LEFT, 196, 194, 300, 14, normal);
    Add(window, WC_LINK, L"A sentence with <a id=\"x\">a link</a>", WS_TABSTOP, 196, 212, 475, 30, normal);
    Add(window, L"Button", Text(IDS_MAIN_EXIT), BS_PUSHBUTTON | WS_TABSTOP, 24, 308, 121, 25, normal);
    Add(window, L"Button", Text(IDS_MAIN_RESTORE), BS_PUSHBUTTON | WS_TABSTOP, 151, 308, 193, 25, normal);
    Add(window, WC_LINK, Text(IDS_MAIN_HOMEPAGE_LINK), WS_TABSTOP, 532, 314, 160, 14, normal);
    ::ShowWindow(window, show);
    ::UpdateWindow(window);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (::IsDialogMessageW(window, &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return 0;
}
