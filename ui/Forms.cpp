#include "ui/Forms.h"

#include "common/Exception.h"
#include "common/uMessages.h"
#include "ui/Application.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

constexpr int kFirstControlId = 1000;
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr int mrCancel = 2;

UniqueFont MakeFont(const TFontDescription& font) {
    return UniqueFont(::CreateFontW(font.height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, font.underline, FALSE,
                                    DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                    DEFAULT_PITCH | FF_DONTCARE, L"Tahoma"));
}

bool IsFormFont(const TFontDescription& font) { return font.height == -11 && !font.bold && !font.underline; }

// The system's window class and styles for each kind of control.
void WindowKind(const TControlDescription& row, const wchar_t*& className, DWORD& style, DWORD& exStyle) {
    const DWORD notify = row.onClick ? SS_NOTIFY : 0;
    switch (row.kind) {
    case TControlKind::Label:
        className = L"Static";
        style |= SS_LEFT | SS_NOPREFIX | notify;
        break;
    case TControlKind::Edit:
        className = L"Edit";
        style |= ES_AUTOHSCROLL;
        exStyle |= WS_EX_CLIENTEDGE;
        break;
    case TControlKind::Button:
        className = L"Button";
        style |= BS_PUSHBUTTON;
        break;
    case TControlKind::CheckBox:
        className = L"Button";
        style |= BS_AUTOCHECKBOX;
        break;
    case TControlKind::Panel:
        className = TPanel::WindowClass();
        style = (style & ~WS_TABSTOP) | WS_CLIPCHILDREN; // its controls are the tab stops
        exStyle |= WS_EX_CONTROLPARENT; // Tab moves into the panel's controls
        break;
    case TControlKind::Bevel:
        className = L"Static";
        style |= SS_ETCHEDHORZ;
        break;
    case TControlKind::Image:
        className = L"Static";
        style |= SS_OWNERDRAW | notify;
        break;
    case TControlKind::Link:
        className = WC_LINK;
        break;
    }
}

} // namespace

void TForm::CreateHandle() {
    const TFormDescription description = Description();
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    if (!::GetClassInfoExW(instance, description.className, &wc)) {
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = instance;
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hIcon = ApplicationIcon(::GetSystemMetrics(SM_CXICON));
        wc.hIconSm = ApplicationIcon(::GetSystemMetrics(SM_CXSMICON));
        wc.lpszClassName = description.className;
        if (!::RegisterClassExW(&wc))
            throw Exception(L"Cannot register the window class " + std::wstring(description.className));
    }

    position_ = description.position;
    color_ = ColorToRgb(description.color);
    brush_.Reset(::CreateSolidBrush(color_));
    font_ = MakeFont({});

    UniqueMenu menu;
    if (!description.menu.empty()) {
        menu.Reset(::CreateMenu());
        BuildMenu(description, menu.Get());
    }
    const TForm* mainForm = Application.MainForm();
    const HWND owner = mainForm && mainForm != this ? mainForm->Handle() : nullptr;
    const DWORD exStyle = WS_EX_CONTROLPARENT | (!owner && Application.MainFormOnTaskBar ? WS_EX_APPWINDOW : 0);
    RECT r = {0, 0, description.clientWidth, description.clientHeight};
    ::AdjustWindowRectEx(&r, kFormStyle, menu ? TRUE : FALSE, exStyle);
    if (!::CreateWindowExW(exStyle, description.className, description.caption, kFormStyle, CW_USEDEFAULT,
                           CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, owner, menu.Get(), instance, this))
        throw Exception(L"Cannot create the window " + std::wstring(description.className));
    menu.Release(); // the window destroys its menu

    // A menu bar that wraps takes more room than AdjustWindowRectEx allowed for.
    RECT client, window;
    ::GetClientRect(handle_, &client);
    ::GetWindowRect(handle_, &window);
    if (client.right != description.clientWidth || client.bottom != description.clientHeight)
        ::SetWindowPos(handle_, nullptr, 0, 0, window.right - window.left + description.clientWidth - client.right,
                       window.bottom - window.top + description.clientHeight - client.bottom,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);

    // A picture that cannot be read leaves its image empty; the rest of the form is still built.
    std::exception_ptr pictureError;
    CreateControls(description, pictureError);
    for (TTimer* timer : timers_)
        timer->Start();
    if (position_ != TPosition::OwnerFormCenter)
        PlaceAtPosition();
    if (pictureError)
        std::rethrow_exception(pictureError);
}

void TForm::BuildMenu(const TFormDescription& description, HMENU bar) {
    HMENU current = bar;
    for (const TMenuItemDescription& item : description.menu) {
        if (!item.onClick) {
            UniqueMenu popup(::CreatePopupMenu());
            if (!popup || !::AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup.Get()), item.caption))
                throw Exception(L"Cannot create the menu " + std::wstring(item.name));
            current = popup.Release(); // the bar owns it now
            continue;
        }
        menuEvents_.emplace_back(item.id, item.onClick);
        ::AppendMenuW(current, MF_STRING, item.id, item.caption);
    }
}

void TForm::CreateControls(const TFormDescription& description, std::exception_ptr& pictureError) {
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // Room left between the controls aligned to the top and to the bottom, for each parent.
    struct Room {
        const TControl* parent;
        int top, bottom;
    };
    std::vector<Room> rooms;
    int id = kFirstControlId;

    for (const TControlDescription& row : description.controls) {
        TControl& c = *row.control;
        if (c.kind_ != row.kind)
            throw Exception(L"The control " + std::wstring(row.name) + L" is not of the kind its description says");
        const HWND parent = row.parent ? row.parent->handle_ : handle_;
        RECT area;
        ::GetClientRect(parent, &area);
        auto room = std::find_if(rooms.begin(), rooms.end(), [&](const Room& x) { return x.parent == row.parent; });
        if (room == rooms.end())
            room = rooms.insert(rooms.end(), {row.parent, 0, area.bottom});
        TBounds b = row.bounds;
        if (row.align == TAlign::Top) {
            b = {0, room->top, area.right, b.height};
            room->top += b.height;
        } else if (row.align == TAlign::Bottom) {
            room->bottom -= b.height;
            b = {0, room->bottom, area.right, b.height};
        }

        c.name_ = row.name;
        c.form_ = this;
        c.onClick_ = row.onClick;
        c.onChange_ = row.onChange;
        c.handCursor_ = row.handCursor;
        c.textColor_ = row.font.color == clDefault ? CLR_DEFAULT : ColorToRgb(row.font.color);
        c.background_ = row.color != clDefault ? ColorToRgb(row.color) : row.parent ? row.parent->background_ : color_;
        c.backgroundBrush_.Reset(::CreateSolidBrush(c.background_));
        if (!IsFormFont(row.font))
            c.font_ = MakeFont(row.font);

        const wchar_t* className = nullptr;
        DWORD style = WS_CHILD | WS_VISIBLE | (row.tabOrder >= 0 ? WS_TABSTOP : 0);
        DWORD exStyle = 0;
        WindowKind(row, className, style, exStyle);
        const HWND window = ::CreateWindowExW(exStyle, className, row.text, style, b.left, b.top, b.width, b.height,
                                              parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), instance,
                                              nullptr);
        if (!window)
            throw Exception(L"Cannot create the control " + std::wstring(row.name));
        c.handle_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&c));
        ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(c.font_ ? c.font_.Get() : font_.Get()), FALSE);
        if (row.checked)
            ::SendMessageW(window, BM_SETCHECK, BST_CHECKED, 0); // the designed state: no click
        if (row.kind == TControlKind::Image) {
            try {
                static_cast<TImage&>(c).Load(row.picture);
            } catch (...) {
                if (!pictureError)
                    pictureError = std::current_exception();
            }
        }
        c.Created();
        if (row.hint)
            AddHint(window, row.hint);
    }

    // Tab goes through each parent's children in their z-order: put them in tab order at the bottom.
    std::vector<const TControlDescription*> tabbed;
    for (const TControlDescription& row : description.controls)
        if (row.tabOrder >= 0)
            tabbed.push_back(&row);
    std::stable_sort(tabbed.begin(), tabbed.end(),
                     [](const auto* a, const auto* b) { return a->tabOrder < b->tabOrder; });
    for (const TControlDescription* row : tabbed)
        ::SetWindowPos(row->control->handle_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::AddHint(HWND control, const wchar_t* hint) {
    if (!tooltip_)
        tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle_, nullptr,
                                     ::GetModuleHandleW(nullptr), nullptr);
    TOOLINFOW tool = {};
    tool.cbSize = TTTOOLINFOW_V2_SIZE; // understood by every version of the common controls
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = handle_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(hint);
    ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void TForm::PlaceAtPosition() {
    RECT area;
    switch (position_) {
    case TPosition::Designed:
        return;
    case TPosition::DesktopCenter:
        area.left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
        area.top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
        area.right = area.left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
        area.bottom = area.top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
        break;
    case TPosition::ScreenCenter:
        area = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        break;
    case TPosition::OwnerFormCenter: {
        const HWND owner = ::GetWindow(handle_, GW_OWNER);
        if (owner)
            ::GetWindowRect(owner, &area);
        else
            area = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        break;
    }
    }
    RECT window;
    ::GetWindowRect(handle_, &window);
    const int x = area.left + (area.right - area.left - (window.right - window.left)) / 2;
    const int y = area.top + (area.bottom - area.top - (window.bottom - window.top)) / 2;
    ::SetWindowPos(handle_, nullptr, std::max(x, 0), std::max(y, 0), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TForm::Visible() const { return handle_ && ::IsWindowVisible(handle_); }

void TForm::Show() {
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
    focus_ = nullptr; // each showing starts at the first tab stop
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
    if (this == Application.MainForm())
        ::DestroyWindow(handle_); // ends the message loop
    else if (modal_)
        modalResult_ = mrCancel;
    else
        Hide();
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
        Application.HandleException();
    }
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->handle_ = nullptr;
    }
    return result;
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL && !lParam && modal_) {
            Close(); // Esc, as in any dialog
            return 0;
        }
        if (lParam) {
            // BN_CLICKED and STN_CLICKED are both 0.
            TControl* control = TControl::FromHandle(reinterpret_cast<HWND>(lParam));
            if (control && control->form_ == this && HIWORD(wParam) == BN_CLICKED) {
                control->Clicked();
                return 0;
            }
            if (control && control->form_ == this && HIWORD(wParam) == EN_CHANGE && control->onChange_) {
                (this->*control->onChange_)();
                return 0;
            }
        } else if (HIWORD(wParam) == 0) {
            for (const auto& [id, event] : menuEvents_)
                if (id == LOWORD(wParam)) {
                    (this->*event)();
                    return 0;
                }
        }
        break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        if (TControl* control = TControl::FromHandle(reinterpret_cast<HWND>(lParam)); control && control->form_ == this) {
            const auto dc = reinterpret_cast<HDC>(wParam);
            if (control->textColor_ != CLR_DEFAULT)
                ::SetTextColor(dc, control->textColor_);
            ::SetBkColor(dc, control->background_);
            return reinterpret_cast<LRESULT>(control->backgroundBrush_.Get());
        }
        break;
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        TControl* control = TControl::FromHandle(item.hwndItem);
        if (control && control->form_ == this && control->kind_ == TControlKind::Image) {
            static_cast<TImage*>(control)->Paint(item);
            return TRUE;
        }
        break;
    }
    case WM_NOTIFY: {
        // A link followed with the mouse or with Enter.
        const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
        TControl* control = TControl::FromHandle(header.hwndFrom);
        if (control && control->form_ == this && control->kind_ == TControlKind::Link &&
            (header.code == NM_CLICK || header.code == NM_RETURN)) {
            static_cast<TLinkLabel*>(control)->LinkClicked(reinterpret_cast<const NMLINK*>(lParam)->item.szID);
            return 0;
        }
        break;
    }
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
        // As a dialog does: the focus leaves with the form and comes back to the control that had it,
        // or to the first tab stop.
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = ::GetFocus();
            if (focus && ::IsChild(handle_, focus))
                focus_ = focus;
        } else if (!HIWORD(wParam)) { // not minimised
            if (!focus_ || !::IsChild(handle_, focus_) || !::IsWindowVisible(focus_) || !::IsWindowEnabled(focus_))
                focus_ = ::GetNextDlgTabItem(handle_, nullptr, FALSE);
            ::SetFocus(focus_ ? focus_ : handle_);
        }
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
        if (this == Application.MainForm())
            ::PostQuitMessage(0);
        break;
    }
    return DefaultHandler(message, wParam, lParam);
}

LRESULT TForm::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcW(handle_, message, wParam, lParam);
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
