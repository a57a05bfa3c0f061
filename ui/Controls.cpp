#include "ui/Controls.h"

#include "common/Language.h"
#include "common/LateBound.h"
#include "resources/Texts.h"
#include "ui/Dpi.h"
#include "ui/Exception.h"
#include "ui/Picture.h"
#include "ui/TextFit.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shobjidl.h>

#include <vector>

// The top bit marks a system colour, whose index is the low byte: 0x8000000F asks GetSysColor for
// index 15, the button face. Without that bit the value is already a COLORREF.
COLORREF ColorToRgb(TColor color) {
    if (color & 0x80000000)
        return ::GetSysColor(static_cast<int>(color & 0xFF));
    return color;
}

std::wstring TControl::Text() const {
    // One character more than the length leaves room for the NUL that GetWindowTextW writes. The
    // reported length may exceed the real one, so the text is cut to the count actually copied.
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(handle_)) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(handle_, text.data(), static_cast<int>(text.size()))));
    return text;
}

void TControl::SetText(const std::wstring& text) { ::SetWindowTextW(handle_, text.c_str()); }

void TControl::SetEnabled(bool enabled) { ::EnableWindow(handle_, enabled); }

// SW_SHOWNA shows the control without activating it, so the focus stays where it is.
void TControl::SetVisible(bool visible) { ::ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE); }

TControl* TControl::FromHandle(HWND window) {
    // Only child windows: a form keeps its own object in the same place.
    if (!window || !(::GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD))
        return nullptr;
    auto* control = reinterpret_cast<TControl*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Null when the window has no object or the object belongs to another handle, so callers test
    // the result before using it.
    return control && control->handle_ == window ? control : nullptr;
}

// Does nothing without both a handler and an owner, because the handler is a member function
// called on the owner.
void TControl::Fire() {
    if (onClick_ && owner_)
        (owner_->*onClick_)();
}

void TControl::FireChange() {
    if (onChange_ && owner_)
        (owner_->*onChange_)();
}

// True means the message was handled and result is what the parent has to return. False leaves the
// message to the caller.
bool TControl::Reflected(UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    switch (message) {
    case WM_COMMAND:
        // BN_CLICKED and STN_CLICKED are both 0.
        if (HIWORD(wParam) != BN_CLICKED)
            return false;
        Clicked();
        result = 0;
        return true;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        const auto dc = reinterpret_cast<HDC>(wParam);
        // CLR_DEFAULT keeps the text colour the device context came with.
        if (textColor_ != CLR_DEFAULT)
            ::SetTextColor(dc, textColor_);
        ::SetBkColor(dc, background_);
        // Windows fills the control with this brush but does not take it over, so it must live as
        // long as the control. SetBkColor covers only the cells behind the letters, which is why
        // both are needed.
        result = reinterpret_cast<LRESULT>(backgroundBrush_.Get());
        return true;
    }
    }
    return false;
}

bool TEdit::Reflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
        FireChange();
        result = 0;
        return true;
    }
    return TControl::Reflected(message, wParam, lParam, result);
}

namespace {

// The width a text may take from where the control stands to its parent's right margin, the same as the
// left one of the forms' designs.
int RoomToTheRight(HWND control) {
    const HWND parent = ::GetParent(control);
    RECT area, place;
    ::GetClientRect(parent, &area);
    ::GetWindowRect(control, &place);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
    // In the parent's client coordinates. With a parent 500 wide, the control at 100 and a scaled
    // margin of 23, 377 remain. The result is negative when the control starts beyond the margin.
    return area.right - Scaled(23) - place.left;
}

// A device context of the control with its font selected, for measuring its texts.
class ControlDc {
public:
    explicit ControlDc(HWND control)
        : dc_(control), font_(dc_.Get(), reinterpret_cast<HGDIOBJ>(::SendMessageW(control, WM_GETFONT, 0, 0))) {}
    HDC Get() const { return dc_.Get(); }

private:
    // Declared before font_, so it is destroyed after it: the device context still exists while
    // the font selection ends.
    WindowDc dc_;
    SelectedObject font_;
};

// The size of a text's lines, each as it is.
SIZE TextSize(const ControlDc& dc, const std::wstring& text) {
    // DT_CALCRECT draws nothing and only grows the rectangle. As it starts at 0,0, its right and
    // bottom are the width of the longest line and the total height.
    RECT r = {};
    ::DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX);
    return {r.right, r.bottom};
}

} // namespace

void TLabel::SetText(const std::wstring& text) {
    // The window may hold only the shortened text from here on, so Text() can differ from what was
    // set.
    fullText_ = text;
    const ControlDc dc(handle_);
    const FittedText fitted = FitToWidth(dc.Get(), text, RoomToTheRight(handle_));
    // Qualified, because a plain SetText would call this method again without end.
    TControl::SetText(fitted.text);
    const SIZE size = TextSize(dc, fitted.text);
    ::SetWindowPos(handle_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // An empty string tells the owner that nothing was cut, which also replaces what an earlier,
    // longer text reported.
    if (owner_)
        owner_->TextFitted(handle_, fitted.shortened ? text : std::wstring());
}

// Labels take the size of their text.
void TLabel::Created() { SetText(Text()); }

bool TCheckBox::Checked() const { return ::SendMessageW(handle_, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TCheckBox::SetChecked(bool checked, bool asClick) {
    if (Checked() == checked)
        return;
    ::SendMessageW(handle_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    // BM_SETCHECK sends no BN_CLICKED, so the handler is run by hand when the change should count
    // as a click.
    if (asClick)
        Fire();
}

void TRadioButton::SetChecked(bool checked, bool asClick) {
    // Read before BM_SETCHECK changes it. Unlike the check box there is no early return: the rest
    // of the group and the tab stop are put in order even when this button was already chosen.
    const bool wasChecked = Checked();
    ::SendMessageW(handle_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    if (checked)
        ChosenTakesTheTabStop();
    if (asClick && checked != wasChecked)
        Fire();
}

// A click runs the handler even if the button was already chosen, while SetChecked runs it only on
// a change.
void TRadioButton::Clicked() {
    ChosenTakesTheTabStop();
    Fire();
}

// Makes this button the only checked one of its group and the only one Tab reaches. With siblings
// A (WS_GROUP), B, C, D (WS_GROUP) and a call on C, the walk goes back to A, clears A and B, sets
// C and stops at D. Any other window in that run loses its tab stop too, so whatever follows the
// buttons must carry WS_GROUP.
void TRadioButton::ChosenTakesTheTabStop() {
    const HWND parent = ::GetParent(handle_);
    HWND first = handle_;
    while (!(::GetWindowLongW(first, GWL_STYLE) & WS_GROUP) && ::GetWindow(first, GW_HWNDPREV))
        first = ::GetWindow(first, GW_HWNDPREV);
    // The group runs from its first button to the next window that starts a group.
    for (HWND w = first; w && ::GetParent(w) == parent; w = ::GetWindow(w, GW_HWNDNEXT)) {
        // The first window usually carries WS_GROUP itself and must not end the loop at once.
        if (w != first && (::GetWindowLongW(w, GWL_STYLE) & WS_GROUP))
            break;
        const LONG style = ::GetWindowLongW(w, GWL_STYLE);
        const bool chosen = w == handle_;
        // Setting a check by message leaves the other buttons alone; only a real click makes
        // Windows clear them.
        if (!chosen && ::SendMessageW(w, BM_GETCHECK, 0, 0) == BST_CHECKED)
            ::SendMessageW(w, BM_SETCHECK, BST_UNCHECKED, 0);
        ::SetWindowLongW(w, GWL_STYLE, chosen ? style | WS_TABSTOP : style & ~WS_TABSTOP);
    }
}

// A panel paints its own colour and hands what its controls report to the form.
LRESULT CALLBACK TPanel::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // An exception must not travel through Windows' own code that called this procedure, so it is
    // caught here and given to the form.
    try {
        switch (message) {
        case WM_ERASEBKGND:
            if (auto* panel = static_cast<TPanel*>(FromHandle(window))) {
                RECT r;
                ::GetClientRect(window, &r);
                ::FillRect(reinterpret_cast<HDC>(wParam), &r, panel->backgroundBrush_.Get());
                // Nonzero says the background is done. Without an object the default procedure
                // answers instead.
                return 1;
            }
            break;
        case WM_COMMAND:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
        case WM_DRAWITEM:
        case WM_NOTIFY:
            // GA_ROOT skips any panels in between. The answer is returned unchanged, since the
            // colour messages expect a brush back.
            return ::SendMessageW(::GetAncestor(window, GA_ROOT), message, wParam, lParam);
        }
    } catch (...) {
        if (auto* panel = static_cast<TPanel*>(FromHandle(window)); panel && panel->owner_)
            panel->owner_->HandleException();
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

const wchar_t* TPanel::RegisteredClass() {
    // The initialiser runs once, at the first call, so the class is registered before the first
    // panel is created and not again.
    static const wchar_t* const name = [] {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"TPanel";
        ::RegisterClassExW(&wc);
        return L"TPanel";
    }();
    return name;
}

void TImage::Load(const TPictureDescription& picture) {
    RECT r;
    ::GetClientRect(handle_, &r);
    switch (picture.kind) {
    case TPictureKind::None:
        return;
    case TPictureKind::Icon: {
        const int side = r.right < r.bottom ? r.right : r.bottom;
        icon_.Reset(static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(picture.resourceId),
                                                    IMAGE_ICON, side, side, LR_DEFAULTCOLOR)));
        size_ = {side, side};
        if (!icon_)
            throw Exception(::Text(IDS_UI_NOT_AN_ICON, {name_}));
        return;
    }
    case TPictureKind::Png:
        icon_ = LoadPngResource(picture.resourceId, SystemDpi(), size_);
        if (!icon_)
            throw Exception(::Text(IDS_UI_NOT_A_PNG, {name_}));
        return;
    }
}

void TImage::SetPicture(HBITMAP bitmap, const std::wstring& text) {
    // Only the handle is kept and nothing here deletes it: the caller keeps the bitmap alive as
    // long as the image may be painted. A designed picture takes precedence, as Paint returns
    // after drawing it.
    bitmap_ = bitmap;
    if (text != Text())
        TControl::SetText(text);
    ::InvalidateRect(handle_, nullptr, FALSE); // Paint covers all of it: nothing flickers
}

// A designed picture is drawn at the top left, unscaled.
bool TImage::Reflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_DRAWITEM) {
        Paint(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        result = TRUE;
        return true;
    }
    return TControl::Reflected(message, wParam, lParam, result);
}

// Draws one of four things: the designed picture, the bitmap with a frame and an optional tag, a
// framed grey text when there is no bitmap, or just the background.
void TImage::Paint(const DRAWITEMSTRUCT& item) const {
    const HDC dc = item.hDC;
    const RECT& r = item.rcItem;
    ::FillRect(dc, &r, backgroundBrush_.Get());
    if (icon_) {
        ::DrawIconEx(dc, r.left, r.top, icon_.Get(), size_.cx, size_.cy, 0, nullptr, DI_NORMAL);
        return;
    }
    const std::wstring text = Text();
    RECT frame = r;
    if (bitmap_) {
        BITMAP b = {};
        ::GetObjectW(bitmap_, sizeof(b), &b);
        // Centres the bitmap: 120 wide in an area of 200 starts 40 from the left. A larger one
        // starts outside the area by half the excess.
        const int x = r.left + (r.right - r.left - b.bmWidth) / 2, y = r.top + (r.bottom - r.top - b.bmHeight) / 2;
        // Declared before the selection, so the bitmap is out of the device context before that is
        // deleted.
        const UniqueDc memory(::CreateCompatibleDC(dc));
        const SelectedObject selected(memory.Get(), bitmap_);
        ::BitBlt(dc, x, y, b.bmWidth, b.bmHeight, memory.Get(), 0, 0, SRCCOPY);
        // One pixel outside the bitmap on each side, so the frame hides none of it.
        frame = {x - 1, y - 1, x + b.bmWidth + 1, y + b.bmHeight + 1};
    } else if (text.empty()) {
        return;
    }
    ::FrameRect(dc, &frame, ::GetSysColorBrush(COLOR_BTNSHADOW));
    if (text.empty())
        return;
    const SelectedObject font(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(handle_, WM_GETFONT, 0, 0)));
    ::SetBkMode(dc, TRANSPARENT);
    if (!bitmap_) {
        ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
        RECT area = {r.left + Scaled(8), r.top, r.right - Scaled(8), r.bottom};
        RECT measured = area;
        ::DrawTextW(dc, text.c_str(), -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
        // DT_VCENTER works only for single lines, so wrapped text is centred by hand: 30 high in
        // an area of 100 moves down by 35.
        area.top += (r.bottom - r.top - (measured.bottom - measured.top)) / 2;
        ::DrawTextW(dc, text.c_str(), -1, &area, DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
        return;
    }
    // The tag: white on dark, in the picture's lower left corner.
    RECT tag = {};
    ::DrawTextW(dc, text.c_str(), -1, &tag, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // Sits just inside the frame. A text of 40 by 16 gets a tag of 50 by 20 when nothing is
    // scaled.
    tag = {frame.left + 1, frame.bottom - 1 - tag.bottom - Scaled(4), frame.left + 1 + tag.right + Scaled(10),
           frame.bottom - 1};
    const UniqueBrush dark(::CreateSolidBrush(RGB(40, 40, 40)));
    ::FillRect(dc, &tag, dark.Get());
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::DrawTextW(dc, text.c_str(), -1, &tag, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}

void TLinkLabel::SetText(const std::wstring& text) {
    RECT r;
    ::GetClientRect(handle_, &r);
    // A link keeps its own width, so that is the limit, not the form's margin. The temporary
    // device context lives until the call has returned.
    const FittedText fitted = FitToWidth(ControlDc(handle_).Get(), text, r.right);
    TControl::SetText(fitted.text);
    Show(fitted.text);
    if (owner_)
        owner_->TextFitted(handle_, fitted.shortened ? WithoutMarkup(text) : std::wstring());
}

// Given no size, a link takes its text's.
void TLinkLabel::Created() {
    RECT r;
    ::GetClientRect(handle_, &r);
    // Sized before Show, and measured without the markup, which the control does not display.
    if (r.right == 0) {
        const SIZE size = TextSize(ControlDc(handle_), WithoutMarkup(Text()));
        ::SetWindowPos(handle_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    Show(Text());
}

void TLinkLabel::Show(const std::wstring& text) {
    const bool links = text.find(L"<a") != std::wstring::npos;
    // A link followed with the keyboard may take itself away: the focus goes back to where the window
    // starts it, never on to whatever follows, which may be a button that Enter would press by surprise.
    if (!links && ::GetFocus() == handle_ && owner_)
        owner_->FocusFirstControl();
    // Text without a link has nothing to activate, so Tab passes it by. Empty text hides the
    // control altogether.
    const LONG_PTR style = ::GetWindowLongPtrW(handle_, GWL_STYLE);
    ::SetWindowLongPtrW(handle_, GWL_STYLE, links ? style | WS_TABSTOP : style & ~WS_TABSTOP);
    ::ShowWindow(handle_, text.empty() ? SW_HIDE : SW_SHOWNA);
}

int TLinkLabel::IdealHeight() const {
    RECT r;
    ::GetClientRect(handle_, &r);
    const int told = static_cast<int>(::SendMessageW(handle_, LM_GETIDEALHEIGHT, static_cast<WPARAM>(r.right), 0));
    // Wine tells the height of one line only: the text without its markup, wrapped as the control
    // wraps it, gives the rest.
    const std::wstring text = WithoutMarkup(Text());
    const ControlDc dc(handle_);
    RECT measured = {0, 0, r.right, 0};
    ::DrawTextW(dc.Get(), text.c_str(), -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // The larger of the two heights: told 16 and measured 48 gives 48, so no line is cut off.
    return told > measured.bottom ? told : static_cast<int>(measured.bottom);
}

void TLinkLabel::LinkClicked(const std::wstring& id) {
    // Stored before the handler runs, so that it can tell which link of the text was followed.
    clickedLink_ = id;
    Fire();
}

bool TLinkLabel::Reflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_NOTIFY) {
        const auto& link = *reinterpret_cast<const NMLINK*>(lParam);
        // NM_CLICK is the mouse, NM_RETURN the Enter key. Only the header is read before this
        // test, as other notifications carry other structures.
        if (link.hdr.code != NM_CLICK && link.hdr.code != NM_RETURN)
            return false;
        LinkClicked(link.item.szID);
        result = 0;
        return true;
    }
    return TControl::Reflected(message, wParam, lParam, result);
}

void TComboBox::SetItems(const std::vector<std::wstring>& items) {
    ::SendMessageW(handle_, CB_RESETCONTENT, 0, 0);
    for (const std::wstring& item : items)
        ::SendMessageW(handle_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}

int TComboBox::SelectedIndex() const { return static_cast<int>(::SendMessageW(handle_, CB_GETCURSEL, 0, 0)); }

void TComboBox::SetSelectedIndex(int index) { ::SendMessageW(handle_, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }

bool TComboBox::Reflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
        FireChange();
        result = 0;
        return true;
    }
    return TControl::Reflected(message, wParam, lParam, result);
}

void TProgressBar::Run(bool running) {
    ::SendMessageW(handle_, PBM_SETMARQUEE, running, 30);
    SetVisible(running);
}

// No value means the dialog could not be set up and was never shown, so Execute may try the older
// one. False means cancelled or failed once shown, and true means FileName holds the choice.
std::optional<bool> TOpenDialog::ExecuteItemDialog() {
    // Declared first so that it is destroyed last, after the interface pointers below have been
    // released.
    const ComApartment com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    UniqueCom<IFileOpenDialog> dialog;
    if (!late::CoCreateInstance || !late::CoTaskMemFree ||
        FAILED(late::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                      reinterpret_cast<void**>(dialog.Receive()))))
        return std::nullopt;
    // "Name|pattern|..." as pairs of texts.
    std::vector<std::wstring> parts;
    // "Text|*.txt|All|*.*" gives four parts. An empty filter gives a single empty part, which
    // makes no pair and so leaves the types empty.
    for (size_t start = 0, end; start <= Filter.size(); start = end + 1) {
        end = Filter.find(L'|', start);
        if (end == std::wstring::npos)
            end = Filter.size();
        parts.push_back(Filter.substr(start, end - start));
    }
    // Holds pointers into parts, which must stay unchanged until the dialog is done. A last part
    // without a partner is dropped.
    std::vector<COMDLG_FILTERSPEC> types;
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        types.push_back({parts[i].c_str(), parts[i + 1].c_str()});
    // The dialog's default options are read first and added to, not replaced.
    FILEOPENDIALOGOPTIONS options = 0;
    if (FAILED(dialog.Get()->GetOptions(&options)) ||
        FAILED(dialog.Get()->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST |
                                        (Options & OFN_FILEMUSTEXIST ? FILEOPENDIALOGOPTIONS{FOS_FILEMUSTEXIST} : 0) |
                                        (PickFolder ? FILEOPENDIALOGOPTIONS{FOS_PICKFOLDERS} : 0))) ||
        (!types.empty() && FAILED(dialog.Get()->SetFileTypes(static_cast<UINT>(types.size()), types.data()))) ||
        (!Title.empty() && FAILED(dialog.Get()->SetTitle(Title.c_str()))))
        return std::nullopt;
    UniqueCom<IShellItem> folder;
    // The starting folder is only a convenience: if it cannot be found, the dialog opens without
    // it.
    if (!InitialDir.empty() && late::SHCreateItemFromParsingName &&
        SUCCEEDED(late::SHCreateItemFromParsingName(InitialDir.c_str(), nullptr, IID_IShellItem,
                                                     reinterpret_cast<void**>(folder.Receive()))))
        dialog.Get()->SetFolder(folder.Get());
    const HRESULT shown = dialog.Get()->Show(nullptr);
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED))
        return false;
    UniqueCom<IShellItem> chosen;
    wchar_t* path = nullptr;
    // Failures after Show return false rather than no value; otherwise a second dialog would open
    // right after the first.
    if (FAILED(shown) || FAILED(dialog.Get()->GetResult(chosen.Receive())) ||
        FAILED(chosen.Get()->GetDisplayName(SIGDN_FILESYSPATH, &path)))
        return false;
    FileName = path;
    // The shell allocated the path, and FileName has its own copy by now.
    late::CoTaskMemFree(path);
    return true;
}

bool TOpenDialog::Execute() {
    if (const std::optional<bool> confirmed = ExecuteItemDialog())
        return *confirmed;
    // The older dialog chooses only files, so there is nothing to fall back on for a folder.
    if (PickFolder)
        return false;
    // "Name|pattern|..." becomes the NUL-separated list the dialog takes, ended by two NULs.
    std::wstring filter = Filter;
    for (wchar_t& c : filter)
        if (c == L'|')
            c = L'\0';
    // This is the first closing NUL; c_str() supplies the second.
    filter += L'\0';
    std::vector<wchar_t> file(32768, L'\0');
    // Shows the current name in the dialog. copy adds no NUL, but the buffer is zero-filled and
    // its last character is left alone.
    FileName.copy(file.data(), file.size() - 1);

    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = nullptr;
    ofn.lpstrFilter = filter.c_str();
    // Filters are counted from 1.
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = InitialDir.empty() ? nullptr : InitialDir.c_str();
    ofn.lpstrTitle = Title.empty() ? nullptr : Title.c_str();
    ofn.Flags = Options;
    // Cancelling and failing look the same here, and both leave FileName as it was.
    if (!late::GetOpenFileNameW || !late::GetOpenFileNameW(&ofn))
        return false;
    FileName = file.data();
    return true;
}

// The window class and styles of each kind of control. Images that have a click event tell their parent
// of clicks; labels always see the mouse, for the tooltip of a shortened text.
const wchar_t* TLabel::WindowClass(const TControlDescription&, DWORD& style, DWORD&) const {
    // SS_NOPREFIX shows "&" as it is, in line with DT_NOPREFIX where the text is measured.
    style |= SS_LEFT | SS_NOPREFIX | SS_NOTIFY;
    return L"Static";
}

const wchar_t* TEdit::WindowClass(const TControlDescription&, DWORD& style, DWORD& exStyle) const {
    style |= ES_AUTOHSCROLL;
    exStyle |= WS_EX_CLIENTEDGE;
    return L"Edit";
}

const wchar_t* TButton::WindowClass(const TControlDescription&, DWORD& style, DWORD&) const {
    style |= BS_PUSHBUTTON;
    return L"Button";
}

const wchar_t* TCheckBox::WindowClass(const TControlDescription&, DWORD& style, DWORD&) const {
    // The box switches itself before it reports the click, so the handler already sees the new
    // state in Checked().
    style |= BS_AUTOCHECKBOX;
    return L"Button";
}

const wchar_t* TRadioButton::WindowClass(const TControlDescription&, DWORD& style, DWORD&) const {
    style |= BS_AUTORADIOBUTTON;
    return L"Button";
}

const wchar_t* TPanel::WindowClass(const TControlDescription&, DWORD& style, DWORD& exStyle) const {
    style = (style & ~WS_TABSTOP) | WS_CLIPCHILDREN; // its controls are the tab stops
    exStyle |= WS_EX_CONTROLPARENT; // Tab moves into the panel's controls
    return RegisteredClass();
}

const wchar_t* TBevel::WindowClass(const TControlDescription&, DWORD& style, DWORD&) const {
    style |= SS_ETCHEDHORZ;
    return L"Static";
}

const wchar_t* TImage::WindowClass(const TControlDescription& row, DWORD& style, DWORD&) const {
    // SS_OWNERDRAW makes Windows ask the parent to draw with WM_DRAWITEM, which Reflected turns
    // into Paint.
    style |= SS_OWNERDRAW | (row.onClick ? SS_NOTIFY : 0);
    return L"Static";
}

// This class exists only once the common controls are registered, so TApplication::Initialize has
// to run before a form with links is created.
const wchar_t* TLinkLabel::WindowClass(const TControlDescription&, DWORD&, DWORD&) const { return WC_LINK; }

// In the order given, not sorted: the items' order is the form's. A group of its own, also where it
// follows radio buttons in the tab order: else Tab would pass over it as one of their group.
const wchar_t* TComboBox::WindowClass(const TControlDescription&, DWORD& style, DWORD&) const {
    style |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP;
    return WC_COMBOBOXW;
}

const wchar_t* TProgressBar::WindowClass(const TControlDescription&, DWORD& style, DWORD&) const {
    // PBM_SETMARQUEE, which Run sends, works only with this style.
    style |= PBS_MARQUEE;
    return PROGRESS_CLASSW;
}
