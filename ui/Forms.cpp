#include "ui/Forms.h"

#include "common/MessageLoop.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int mrCancel = 2;

} // namespace

bool TForm::Visible() const { return handle_ && ::IsWindowVisible(handle_); }

void TForm::Show() {
    FormShow();
    ::ShowWindow(handle_, SW_SHOWNORMAL);
    ::SetForegroundWindow(handle_);
    ::UpdateWindow(handle_);
}

void TForm::Hide() { ::ShowWindow(handle_, SW_HIDE); }

namespace {

struct ThreadWindows {
    HWND except;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectEnabled(HWND window, LPARAM param) {
    auto& windows = *reinterpret_cast<ThreadWindows*>(param);
    if (window != windows.except && ::IsWindowVisible(window) && ::IsWindowEnabled(window))
        windows.found.push_back(window);
    return TRUE;
}

} // namespace

int TForm::ShowModal() {
    // Every other window of the program waits for this one, not only its owner.
    ThreadWindows others = {handle_, {}};
    ::EnumThreadWindows(::GetCurrentThreadId(), CollectEnabled, reinterpret_cast<LPARAM>(&others));
    const HWND wasActive = ::GetActiveWindow();
    const HWND owner = ::GetWindow(handle_, GW_OWNER);
    // Hidden or not, the owner is where this form stands.
    if (owner && ::IsWindowEnabled(owner) &&
        std::find(others.found.begin(), others.found.end(), owner) == others.found.end())
        others.found.push_back(owner);
    for (HWND window : others.found)
        ::EnableWindow(window, FALSE);
    if (position_ == TPosition::OwnerFormCenter)
        PlaceAtPosition();
    modalResult_ = 0;
    modal_ = true;
    focus_ = nullptr; // each showing starts where the form starts the focus
    Show();
    while (modalResult_ == 0 && Visible()) {
        if (!ProcessMessages())
            break; // the program is quitting
        if (modalResult_ == 0 && Visible())
            ::WaitMessage();
    }
    modal_ = false;
    // The others first, so that one of them is activated when this form disappears.
    for (HWND window : others.found)
        if (::IsWindow(window))
            ::EnableWindow(window, TRUE);
    if (handle_)
        Hide();
    if (wasActive && wasActive != handle_ && ::IsWindowVisible(wasActive) && ::IsWindowEnabled(wasActive))
        ::SetActiveWindow(wasActive);
    return modalResult_ ? modalResult_ : mrCancel;
}

void TForm::Close() {
    bool canClose = true;
    FormCloseQuery(canClose);
    if (!canClose || !handle_)
        return;
    if (host_.mainForm)
        ::DestroyWindow(handle_); // ends the message loop
    else if (modal_)
        modalResult_ = mrCancel;
    else
        Hide();
}

void TForm::HandleException() noexcept {
    if (host_.handleException)
        host_.handleException();
}

LRESULT CALLBACK TForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TForm* self = nullptr;
    if (message == WM_NCCREATE) {
        self = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->handle_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<TForm*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    }
    if (!self)
        return ::DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;
    try {
        result = self->HandleMessage(message, wParam, lParam);
    } catch (...) {
        self->HandleException();
    }
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->handle_ = nullptr;
    }
    return result;
}

namespace {

// The child window a notification to its parent is about, or none.
HWND NotifyingWindow(UINT message, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY:
        return reinterpret_cast<const NMHDR*>(lParam)->hwndFrom;
    case WM_DRAWITEM:
        return reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
    }
    return nullptr;
}

} // namespace

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // A control's notifications go back to the control.
    if (TControl* control = TControl::FromHandle(NotifyingWindow(message, lParam));
        control && control->owner_ == this) {
        LRESULT result = 0;
        if (control->Reflected(message, wParam, lParam, result))
            return result;
    }
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL && !lParam && modal_) {
            Close(); // Esc, as in any dialog
            return 0;
        }
        if (!lParam && HIWORD(wParam) == 0) {
            for (const auto& [id, event] : menuEvents_)
                if (id == LOWORD(wParam)) {
                    (this->*event)();
                    return 0;
                }
        }
        break;
    case DM_GETDEFID:
        // Asked by the dialog keys for Enter in a control that is no button: in the file box, say.
        if (defaultButton_)
            return MAKELRESULT(::GetDlgCtrlID(defaultButton_), DC_HASDEFID);
        break;
    case WM_SETCURSOR:
        if (TControl* control = TControl::FromHandle(reinterpret_cast<HWND>(wParam));
            control && control->handCursor_ && LOWORD(lParam) == HTCLIENT) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    case WM_ERASEBKGND: {
        RECT r;
        ::GetClientRect(handle_, &r);
        ::FillRect(reinterpret_cast<HDC>(wParam), &r, brush_.Get());
        return 1;
    }
    case WM_ACTIVATE:
        Activated(LOWORD(wParam) != WA_INACTIVE, HIWORD(wParam) != 0);
        return 0;
    case WM_TIMER:
        for (TTimer* timer : timers_)
            if (timer->id_ == wParam) {
                (this->*timer->onTimer_)();
                return 0;
            }
        break;
    case WM_CLOSE:
        Close();
        return 0;
    case WM_DESTROY:
        if (host_.mainForm)
            ::PostQuitMessage(0);
        break;
    }
    return DefaultHandler(message, wParam, lParam);
}

void TForm::Activated(bool active, bool minimised) {
    // As a dialog does: the focus leaves with the form and comes back to the control that had it,
    // or to where the form starts it: its designed control, or the first tab stop.
    if (!active) {
        const HWND focus = ::GetFocus();
        if (focus && ::IsChild(handle_, focus))
            focus_ = focus;
    } else if (!minimised) {
        // A control that is no longer a tab stop (a link whose links went) is no place to come back to.
        if (!focus_ || !::IsChild(handle_, focus_) || !::IsWindowVisible(focus_) || !::IsWindowEnabled(focus_) ||
            !(::GetWindowLongW(focus_, GWL_STYLE) & WS_TABSTOP))
            focus_ = FirstControl();
        ::SetFocus(focus_ ? focus_ : handle_);
    }
}

HWND TForm::FirstControl() const {
    return activeControl_ && ::IsWindowEnabled(activeControl_) && ::IsWindowVisible(activeControl_)
               ? activeControl_
               : ::GetNextDlgTabItem(handle_, nullptr, FALSE);
}

void TForm::FocusFirstControl() {
    const HWND first = FirstControl();
    ::SetFocus(first ? first : handle_);
}

LRESULT TForm::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcW(handle_, message, wParam, lParam);
}

bool HandleDialogKeys(MSG& message) {
    // Enter presses the focused button, wherever it stands; the dialog manager only finds the
    // default button among a window's own children.
    if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN && message.hwnd &&
        (::SendMessageW(message.hwnd, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
        ::SendMessageW(message.hwnd, BM_CLICK, 0, 0);
        return true;
    }
    const HWND root = message.hwnd ? ::GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    return root && ::IsDialogMessageW(root, &message);
}

TTimer::TTimer(TForm& owner, UINT_PTR id, UINT interval, TNotifyEvent onTimer, bool enabled)
    : owner_(owner), interval_(interval), onTimer_(onTimer), enabled_(enabled), id_(id) {
    owner.timers_.push_back(this);
}

void TTimer::Start() {
    if (enabled_ && owner_.handle_)
        ::SetTimer(owner_.handle_, id_, interval_, nullptr);
}

void TTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (!owner_.handle_)
        return;
    if (enabled)
        Start();
    else
        ::KillTimer(owner_.handle_, id_);
}
