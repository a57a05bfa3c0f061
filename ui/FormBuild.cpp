/*
 * Builds a form's window from its description: class, menu, frame, then one child window per
 * control row. CreateHandle drives it: it stores the colours and font the controls fall back on,
 * creates the window, lets CreateControls place and fill the children, and then starts the timers.
 * After the last row, GrowToTexts widens for long texts and PutInTabOrder sets the z-order. Later
 * text changes come back through TextFitted and FitToContent, which change the height using the
 * bottom panels' offsets recorded during creation. Lengths from the description pass through
 * Scaled before they meet measured pixels.
 */
#include "ui/Forms.h"

#include "common/Language.h"
#include "resources/Texts.h"
#include "ui/Dpi.h"
#include "ui/Exception.h"
#include "ui/FormFont.h"
#include "ui/Picture.h"
#include "ui/TextFit.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>

namespace {

// Control ids count up from here in row order, so the third row gets 1002. They stay clear of IDOK
// and IDCANCEL (1 and 2), and DM_GETDEFID answers with the default button's id.
constexpr int kFirstControlId = 1000;
// AdjustWindowRectEx and CreateWindowExW must get the same style, or the client area comes out the
// wrong size. WS_VISIBLE is absent: the window stays hidden until Show. WS_CLIPCHILDREN keeps the
// form's background fill off its controls.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

UniqueFont MakeFont(const TFontDescription& font) {
    const FormFace face = FormFontFace();
    // A negative height asks for a character height rather than a cell height, and scaling keeps
    // the sign: -11 becomes -22 at 192 dpi.
    return UniqueFont(::CreateFontW(Scaled(font.height), 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE, font.underline, FALSE,
                                    face.charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                    DEFAULT_PITCH | FF_DONTCARE, face.name.c_str()));
}

// The room a one-line control's text needs: the text in the control's font, and the box or edges
// beside it.
int NeededWidth(HWND control, TControlKind kind) {
    // GetWindowTextW is given one character more than the string's size because its closing null
    // lands on the string's own terminator.
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(control)), L'\0');
    ::GetWindowTextW(control, text.data(), static_cast<int>(text.size()) + 1);
    // The tags of a link are not drawn, so they must not count towards its width.
    if (kind == TControlKind::Link)
        text = WithoutMarkup(text);
    // WM_GETFONT returns what CreateControls sent with WM_SETFONT, so this works only after that.
    // The font selection is declared after the DC and therefore ends before it.
    const WindowDc dc(control);
    const SelectedObject font(dc.Get(), reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT measured = {};
    ::DrawTextW(dc.Get(), text.c_str(), -1, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // The text is already measured in real pixels; only this addition is a 96-dpi length. A button
    // text 100 pixels wide at 144 dpi needs 100 + 24 = 124.
    const int beside = kind == TControlKind::Button ? 16 : kind == TControlKind::Link ? 2 : 22;
    return measured.right + Scaled(beside);
}

// Whether a control of this kind keeps its designed box, one line high, whatever its text.
bool HasFixedLine(const TControlDescription& row) {
    const bool boxed = row.kind == TControlKind::Button || row.kind == TControlKind::CheckBox ||
                       row.kind == TControlKind::Radio || row.kind == TControlKind::Link;
    // Taller boxes, above 25 designed pixels, may wrap their text, and aligned controls take their
    // parent's width; neither grows sideways.
    return boxed && row.align == TAlign::None && row.bounds.width > 0 && row.bounds.height <= 25;
}

// GetWindowRect answers in screen coordinates, while SetWindowPos wants a child's position in its
// parent's client area. The two mapped points are the rectangle's corners.
RECT RectInParent(HWND control) {
    RECT r;
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// True means the control needs no font of its own and shares the form's. The colour is not looked
// at, since TakeDescription keeps it separately.
bool IsFormFont(const TFontDescription& font) { return font.height == -11 && !font.bold && !font.underline; }

// Where each control goes, in pixels at the system's dpi: as designed, or aligned to the top or the
// bottom of the room its parent has left between the controls aligned there before it.
class AlignedRooms {
public:
    // Each call for an aligned row uses up room, so call it once per row, in row order. In a
    // parent 300 high, top rows of 30 and 20 start at 0 and 30; bottom rows of 40 and 25 start at
    // 260 and 235.
    TBounds Place(const TControlDescription& row, HWND parent) {
        RECT area;
        ::GetClientRect(parent, &area);
        // Rooms are told apart by the parent control, null standing for the form itself. The
        // parent's height is taken at its first row and not read again.
        auto room = std::find_if(rooms_.begin(), rooms_.end(), [&](const Room& x) { return x.parent == row.parent; });
        if (room == rooms_.end())
            room = rooms_.insert(rooms_.end(), {row.parent, 0, area.bottom});
        const TBounds b = {Scaled(row.bounds.left), Scaled(row.bounds.top), Scaled(row.bounds.width),
                           Scaled(row.bounds.height)};
        // An aligned row keeps only its designed height; its left, top and width are replaced.
        if (row.align == TAlign::Top) {
            room->top += b.height;
            return {0, room->top - b.height, area.right, b.height};
        }
        if (row.align == TAlign::Bottom) {
            room->bottom -= b.height;
            return {0, room->bottom, area.right, b.height};
        }
        return b;
    }

private:
    // What is still free in one parent: the strip from top down to bottom.
    struct Room {
        const TControl* parent;
        int top, bottom;
    };
    std::vector<Room> rooms_;
};

} // namespace

// An exception from the window, the menu or a control leaves at once, before the timers start.
// Only a picture's error is held back until the form is complete.
void TForm::CreateHandle(const TFormHost& host) {
    host_ = host;
    const TFormDescription description = Description();
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    // A second form of the same class finds it registered and skips this block.
    if (!::GetClassInfoExW(instance, description.className, &wc)) {
        // No background brush is given to the class: HandleMessage fills the background itself on
        // WM_ERASEBKGND, with the form's own brush.
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = instance;
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.hIcon = ApplicationIcon(::GetSystemMetrics(SM_CXICON));
        wc.hIconSm = ApplicationIcon(::GetSystemMetrics(SM_CXSMICON));
        wc.lpszClassName = description.className;
        if (!::RegisterClassExW(&wc))
            throw Exception(Text(IDS_UI_NO_WINDOW_CLASS, {description.className}));
    }

    // These must be set before the controls are made: TakeDescription falls back on color_, and
    // controls without a font of their own are sent font_. WM_SETFONT hands over no ownership, so
    // font_ has to live as long as they use it.
    position_ = description.position;
    color_ = ColorToRgb(description.color);
    brush_.Reset(::CreateSolidBrush(color_));
    font_ = MakeFont({});

    // Until the window exists, this object owns the menu and destroys it if anything below throws.
    UniqueMenu menu;
    if (!description.menu.empty()) {
        menu.Reset(::CreateMenu());
        BuildMenu(description, menu.Get());
    }
    const int clientWidth = Scaled(description.clientWidth), clientHeight = Scaled(description.clientHeight);
    // Kept in scaled pixels, and needed before CreateControls, which measures the bottom panels'
    // offsets against it.
    designedClientHeight_ = clientHeight;
    const HWND owner = host_.owner;
    const DWORD exStyle = WS_EX_CONTROLPARENT | (!owner && host_.taskbarButton ? WS_EX_APPWINDOW : 0);
    RECT r = {0, 0, clientWidth, clientHeight};
    ::AdjustWindowRectEx(&r, kFormStyle, menu ? TRUE : FALSE, exStyle);
    // The last argument reaches WindowProc in WM_NCCREATE, which stores the window in handle_.
    // That is why the result is only tested here and handle_ is usable right after.
    if (!::CreateWindowExW(exStyle, description.className, description.caption.c_str(), kFormStyle, CW_USEDEFAULT,
                           CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, owner, menu.Get(), instance, this))
        throw Exception(Text(IDS_UI_NO_WINDOW, {description.className}));
    menu.Release(); // the window destroys its menu

    // A menu bar that wraps takes more room than AdjustWindowRectEx allowed for.
    RECT client, window;
    ::GetClientRect(handle_, &client);
    ::GetWindowRect(handle_, &window);
    // The missing client size is added to the outer size: if the menu leaves 280 of 300 pixels,
    // the window grows by 20.
    if (client.right != clientWidth || client.bottom != clientHeight)
        ::SetWindowPos(handle_, nullptr, 0, 0, window.right - window.left + clientWidth - client.right,
                       window.bottom - window.top + clientHeight - client.bottom,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);

    // A picture that cannot be read leaves its image empty; the rest of the form is still built.
    std::exception_ptr pictureError;
    CreateControls(description, pictureError);
    // The timers joined the list in their constructors, when there was no window to set them on.
    // Start skips those that are disabled.
    for (TTimer* timer : timers_)
        timer->Start();
    // A form centred on its owner is placed by ShowModal at each showing, since the owner may have
    // moved.
    if (position_ != TPosition::OwnerFormCenter)
        PlaceAtPosition();
    if (pictureError)
        std::rethrow_exception(pictureError);
}

// The description is a flat list: a row without an event opens a popup, and the rows after it go
// there until the next such row. Items before the first popup land on the bar itself.
void TForm::BuildMenu(const TFormDescription& description, HMENU bar) {
    HMENU current = bar;
    for (const TMenuItemDescription& item : description.menu) {
        if (!item.onClick) {
            UniqueMenu popup(::CreatePopupMenu());
            // The popup is released only after the bar has taken it; if appending fails, the throw
            // destroys it.
            if (!popup || !::AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup.Get()), item.caption.c_str()))
                throw Exception(Text(IDS_UI_NO_MENU, {item.name}));
            current = popup.Release(); // the bar owns it now
            continue;
        }
        // HandleMessage compares the id with the low word of WM_COMMAND, so it must fit in 16
        // bits. An id equal to IDCANCEL would close a modal form instead of running the event.
        menuEvents_.emplace_back(item.id, item.onClick);
        ::AppendMenuW(current, MF_STRING, item.id, item.caption.c_str());
    }
}

// What the control keeps of its row: its name, events, colours and font.
void TForm::TakeDescription(TControl& c, const TControlDescription& row) {
    c.name_ = row.name;
    // HandleMessage passes a notification back only to a control whose owner is this form.
    c.owner_ = this;
    c.onClick_ = row.onClick;
    c.onChange_ = row.onChange;
    c.handCursor_ = row.handCursor;
    c.textColor_ = row.font.color == clDefault ? CLR_DEFAULT : ColorToRgb(row.font.color);
    // The row's own colour wins, then the parent's, then the form's. The parent's background must
    // already be settled, so its row has to come first.
    c.background_ = row.color != clDefault ? ColorToRgb(row.color) : row.parent ? row.parent->background_ : color_;
    c.backgroundBrush_.Reset(::CreateSolidBrush(c.background_));
    // An empty font_ tells CreateControls to send the form's font instead.
    if (!IsFormFont(row.font))
        c.font_ = MakeFont(row.font);
}

// Rows are handled in order, and a parent must precede its children, which need its window and
// background. The fit held by FitOnce runs when this function is left, after the widths and tab
// order are settled.
void TForm::CreateControls(const TFormDescription& description, std::exception_ptr& pictureError) {
    // The form fits its texts once, when they are all there.
    const FitOnce fit(*this);
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    AlignedRooms rooms;
    int id = kFirstControlId;

    for (const TControlDescription& row : description.controls) {
        TControl& c = *row.control;
        // The cast to TImage below relies on this check.
        if (c.kind_ != row.kind)
            throw Exception(Text(IDS_UI_WRONG_KIND, {row.name}));
        const HWND parent = row.parent ? row.parent->handle_ : handle_;
        const TBounds b = rooms.Place(row, parent);

        TakeDescription(c, row);
        DWORD style = WS_CHILD | (row.visible ? WS_VISIBLE : 0) | (row.tabOrder >= 0 ? WS_TABSTOP : 0);
        DWORD exStyle = 0;
        const wchar_t* className = c.WindowClass(row, style, exStyle);
        // A run of radio buttons is a group, and so is what follows it.
        const bool radio = row.kind == TControlKind::Radio;
        // The rows lie side by side in a vector, so the previous one is a step back, except for
        // the first. For label, radio, radio, button, the first radio and the button get WS_GROUP,
        // which keeps the arrow keys within the two radios.
        const bool afterRadio = &row != description.controls.data() && (&row - 1)->kind == TControlKind::Radio;
        if (radio != afterRadio)
            style |= WS_GROUP;
        const HWND window = ::CreateWindowExW(exStyle, className, row.text.c_str(), style, b.left, b.top, b.width, b.height,
                                              parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id++)), instance,
                                              nullptr);
        if (!window)
            throw Exception(Text(IDS_UI_NO_CONTROL, {row.name}));
        c.handle_ = window;
        if (row.isDefault)
            defaultButton_ = window;
        if (row.control == description.activeControl)
            activeControl_ = window;
        // Only panels directly on the form count. With a designed height of 300, panels starting
        // at 260 and 235 are stored as 40 and 65, and bottomBlock_ becomes 65.
        if (row.align == TAlign::Bottom && !row.parent) {
            bottomAligned_.emplace_back(window, designedClientHeight_ - b.top);
            bottomBlock_ = std::max(bottomBlock_, designedClientHeight_ - b.top);
        }
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&c));
        ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(c.font_ ? c.font_.Get() : font_.Get()), FALSE);
        if (row.checked)
            ::SendMessageW(window, BM_SETCHECK, BST_CHECKED, 0); // the designed state: no click
        if (row.kind == TControlKind::Image) {
            try {
                static_cast<TImage&>(c).Load(row.picture);
            } catch (...) {
                // The first picture error is kept for CreateHandle to rethrow; later ones are
                // dropped.
                if (!pictureError)
                    pictureError = std::current_exception();
            }
        }
        c.Created();
        if (!row.hint.empty())
            SetHint(window, row.hint);
    }
    // Both steps need every control's window to exist, as they move controls relative to one
    // another.
    GrowToTexts(description);
    PutInTabOrder(description);
}

// A button, box or link whose text a language made longer than its design grows to the right; what
// stands to its right on its row moves along, and the form widens by what then passes its design.
void TForm::GrowToTexts(const TFormDescription& description) {
    const auto rightmost = [&] {
        int right = 0;
        for (const TControlDescription& row : description.controls)
            if (row.align == TAlign::None && row.bounds.width > 0)
                right = std::max(right, static_cast<int>(RectInParent(row.control->handle_).right));
        return right;
    };
    // Taken before anything moves, as the mark the final widths are compared with.
    const int designedRight = rightmost();
    for (const TControlDescription& row : description.controls) {
        if (!HasFixedLine(row))
            continue;
        const HWND grown = row.control->handle_;
        const RECT r = RectInParent(grown);
        // At 96 dpi, a button 75 wide with a text of 80 needs 96, so extra is 21. A control with
        // room to spare is never narrowed.
        const int extra = NeededWidth(grown, row.kind) - (r.right - r.left);
        if (extra <= 0)
            continue;
        for (const TControlDescription& other : description.controls) {
            const HWND moved = other.control->handle_;
            const RECT o = RectInParent(moved);
            // On the same row means the same parent, a start at or beyond the old right edge, and
            // some vertical overlap. Positions are read afresh each time, so shifts from several
            // grown controls add up.
            if (moved != grown && other.parent == row.parent && other.align == TAlign::None && o.left >= r.right &&
                o.top < r.bottom && o.bottom > r.top)
                ::SetWindowPos(moved, nullptr, o.left + extra, o.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        ::SetWindowPos(grown, nullptr, 0, 0, r.right - r.left + extra, r.bottom - r.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Growth that stays left of the designed rightmost edge leaves the form's width alone.
    const int wider = rightmost() - designedRight;
    if (wider <= 0)
        return;
    RECT window, client;
    ::GetWindowRect(handle_, &window);
    ::GetClientRect(handle_, &client);
    ::SetWindowPos(handle_, nullptr, 0, 0, window.right - window.left + wider, window.bottom - window.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The client area was read before the widening, so its new width is the sum: 400 and 15 give
    // 415.
    for (const TControlDescription& row : description.controls)
        if (row.align != TAlign::None) {
            const RECT r = RectInParent(row.control->handle_);
            ::SetWindowPos(row.control->handle_, nullptr, 0, 0, client.right + wider, r.bottom - r.top,
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
}

void TForm::PutInTabOrder(const TFormDescription& description) {
    // Tab goes through each parent's children in their z-order: put them in tab order at the bottom.
    std::vector<const TControlDescription*> tabbed;
    // Rows with a negative order got no WS_TABSTOP and keep their place in the z-order.
    for (const TControlDescription& row : description.controls)
        if (row.tabOrder >= 0)
            tabbed.push_back(&row);
    // Stable, so rows with equal orders keep the description's order. Each is then sent to the
    // bottom in turn, which leaves the last one lowest.
    std::stable_sort(tabbed.begin(), tabbed.end(),
                     [](const auto* a, const auto* b) { return a->tabOrder < b->tabOrder; });
    for (const TControlDescription* row : tabbed)
        ::SetWindowPos(row->control->handle_, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm::SetHint(HWND control, const std::wstring& hint) {
    if (!tooltip_ && hint.empty())
        return;
    // The tooltip window is made at the first hint and shared by all controls. The form owns it,
    // so it goes when the form does.
    if (!tooltip_) {
        tooltip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle_, nullptr,
                                     ::GetModuleHandleW(nullptr), nullptr);
        // A long path wraps within the screen rather than running off it.
        ::SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, ::GetSystemMetrics(SM_CXSCREEN) / 2);
    }
    TOOLINFOW tool = {};
    tool.cbSize = TTTOOLINFOW_V2_SIZE; // understood by every version of the common controls
    // The tool is identified by the control's handle, and the tooltip subclasses the control to
    // see the mouse by itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = handle_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<wchar_t*>(hint.c_str());
    ::SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // The old entry was removed just above, so a new text replaces it rather than adding a second
    // tool, and an empty one leaves none.
    if (!hint.empty())
        ::SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// The hint changes at once; only the resizing waits while a FitOnce is alive, and the last one to
// go does it.
void TForm::TextFitted(HWND control, const std::wstring& shortenedFrom) {
    SetHint(control, shortenedFrom);
    if (fitHeld_ == 0)
        FitToContent();
}

// Looks at the form's direct children only; the result is 0 when none of them counts.
int TForm::ContentBottom() const {
    int bottom = 0;
    for (HWND child = ::GetWindow(handle_, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // Also while the form itself is hidden: the child's own style says whether it shows.
        if (!(::GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) ||
            std::any_of(bottomAligned_.begin(), bottomAligned_.end(), [&](const auto& b) { return b.first == child; }))
            continue;
        RECT r;
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, handle_, reinterpret_cast<POINT*>(&r), 2);
        bottom = std::max(bottom, static_cast<int>(r.bottom));
    }
    return bottom;
}

// The nearest monitor is taken, so a form lying off every screen still gets an area.
RECT TForm::WorkArea() const {
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(handle_, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

int TForm::LargestClientHeight() const {
    RECT window, client;
    ::GetWindowRect(handle_, &window);
    ::GetClientRect(handle_, &client);
    const RECT work = WorkArea();
    // Window height less client height is the frame. With a work area of 1040, a window of 339 and
    // a client of 300, 1001 remains. A small screen never pushes the limit below the design.
    return std::max(designedClientHeight_,
                    static_cast<int>(work.bottom - work.top - (window.bottom - window.top - client.bottom)));
}

// The reverse of the sum in FitToContent: at 96 dpi, 1001 - 5 - 65 = 931, and content ending at
// 931 asks for exactly 1001.
int TForm::LargestContentBottom() const { return LargestClientHeight() - Scaled(5) - bottomBlock_; }

void TForm::FitToContent() {
    if (!handle_ || bottomAligned_.empty())
        return;
    const int content = ContentBottom();
    // With a design of 300 and panels of 65, content down to 235 keeps 300, while content down to
    // 240 asks for 240 + 5 + 65 = 310 at 96 dpi.
    const int wanted = content > designedClientHeight_ - bottomBlock_ ? content + Scaled(5) + bottomBlock_
                                                                      : designedClientHeight_;
    const int height = std::min(wanted, LargestClientHeight());
    RECT window, client;
    ::GetWindowRect(handle_, &window);
    ::GetClientRect(handle_, &client);
    if (height == client.bottom)
        return;
    const int windowHeight = window.bottom - window.top + height - client.bottom;
    // A form that grows past the work area's bottom moves up.
    const RECT work = WorkArea();
    int top = window.top;
    // When the window is taller than the work area, its top stops at the area's top, so the
    // caption stays in view.
    if (top + windowHeight > work.bottom)
        top = std::max(work.top, work.bottom - windowHeight);
    ::SetWindowPos(handle_, nullptr, window.left, top, window.right - window.left, windowHeight,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    // The stored offsets hold for any height: at 310, the panels stored as 40 and 65 move to 270
    // and 245.
    for (const auto& [control, above] : bottomAligned_)
        ::SetWindowPos(control, nullptr, 0, height - above, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Controls that reached into the panels for a moment may have painted there.
    ::RedrawWindow(handle_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TForm::PlaceAtPosition() {
    RECT area;
    switch (position_) {
    // The window stays where CW_USEDEFAULT let Windows put it.
    case TPosition::Designed:
        return;
    case TPosition::DesktopCenter:
        // The virtual screen spans all monitors, and its origin can be negative.
        area.left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
        area.top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
        area.right = area.left + ::GetSystemMetrics(SM_CXVIRTUALSCREEN);
        area.bottom = area.top + ::GetSystemMetrics(SM_CYVIRTUALSCREEN);
        break;
    case TPosition::ScreenCenter:
        area = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        break;
    case TPosition::OwnerFormCenter: {
        // Without an owner, the form is centred on the primary screen.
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
    // Half of the leftover space goes on each side: 400 in 1920 starts at 760. A window wider than
    // the area gives a negative offset, which the move below raises to 0.
    const int x = area.left + (area.right - area.left - (window.right - window.left)) / 2;
    const int y = area.top + (area.bottom - area.top - (window.bottom - window.top)) / 2;
    ::SetWindowPos(handle_, nullptr, std::max(x, 0), std::max(y, 0), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
