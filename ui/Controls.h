// The few controls our forms use: thin wrappers over the system's windows, described by a table.
#pragma once

#include "common/Handles.h"

#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <string>
#include <vector>

class TForm;
class TControl;

// What owns controls and handles their events: a form. The events are its member functions.
class TControlOwner {
public:
    virtual ~TControlOwner() = default;
    // The default error handler, for an error raised while one of its windows handled a message.
    // Call it inside a catch block.
    virtual void HandleException() noexcept = 0;
    // A control's text was fitted to its room: the owner makes room for it, and shows a text that had to
    // be shortened in full in the control's tooltip (none when `shortenedFrom` is empty).
    virtual void TextFitted(HWND control, const std::wstring& shortenedFrom) = 0;
    // Puts the focus where the window starts it.
    virtual void FocusFirstControl() = 0;
};

// A colour: an RGB value, a system colour (clBtnFace) or clDefault for "as the parent".
using TColor = COLORREF;
inline constexpr TColor clDefault = CLR_DEFAULT;
inline constexpr TColor clWhite = RGB(255, 255, 255);
inline constexpr TColor clBlue = RGB(0, 0, 255);
inline constexpr TColor clBtnFace = 0x80000000 | COLOR_BTNFACE;
COLORREF ColorToRgb(TColor color);

// An event handler: a member function of the form, taking nothing.
using TNotifyEvent = void (TControlOwner::*)();
template <typename F>
constexpr TNotifyEvent Event(void (F::*handler)()) {
    return static_cast<TNotifyEvent>(handler);
}

enum class TControlKind { Label, Edit, Button, CheckBox, Radio, Panel, Bevel, Image, Link, Progress, ComboBox };
enum class TAlign { None, Top, Bottom };
enum class TPictureKind { None, Icon, Png };

struct TBounds {
    int left = 0, top = 0, width = 0, height = 0;
};

// Tahoma at pixel height -11 (at 96 dpi) unless said otherwise.
struct TFontDescription {
    int height = -11;
    bool bold = false;
    bool underline = false;
    TColor color = clDefault;
};

// A picture from the program's resources: an icon or a PNG (RCDATA).
struct TPictureDescription {
    TPictureKind kind = TPictureKind::None;
    int resourceId = 0;
};

// One row of a form's window description, in pixels at 96 dpi. Labels size themselves to their text,
// in lines that end before the parent's right margin, and so does a link given no size; aligned controls
// take the parent's full width and only their height from bounds.
struct TControlDescription {
    const wchar_t* name;
    TControlKind kind;
    TControl* control; // the form's member this row creates
    TControl* parent = nullptr; // a panel, or the form itself
    TBounds bounds{};
    TAlign align = TAlign::None;
    std::wstring text{};
    TFontDescription font{};
    TColor color = clDefault; // background
    int tabOrder = -1; // -1: not reached with Tab
    bool visible = true;
    bool checked = false;
    bool isDefault = false; // the button Enter presses where the focus is on no other button
    std::wstring hint{};
    bool handCursor = false;
    TPictureDescription picture{};
    TNotifyEvent onClick = nullptr; // for a link: a click on one of its links
    TNotifyEvent onChange = nullptr; // an edit box's text changed, or the user chose another item of a list
};

// A child window. The wrapper does not own the window (its parent destroys it) but owns the
// font and brush it was given.
class TControl {
public:
    explicit TControl(TControlKind kind) : kind_(kind) {}
    virtual ~TControl() = default;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    HWND Handle() const { return handle_; }
    std::wstring Text() const;
    virtual void SetText(const std::wstring& text);
    void SetEnabled(bool enabled);
    void SetVisible(bool visible);

    // The wrapper of one of our child windows, or nullptr.
    static TControl* FromHandle(HWND window);

protected:
    friend class TForm;
    // The system's window class of this kind of control, with the styles it adds to (or takes from) the
    // common ones for its row of a description.
    virtual const wchar_t* WindowClass(const TControlDescription& row, DWORD& style, DWORD& exStyle) const = 0;
    // Called after the window exists.
    virtual void Created() {}
    // A click (BN_CLICKED, STN_CLICKED).
    virtual void Clicked() { Fire(); }
    void Fire();
    // The change event: an edit box's text, a list's choice.
    void FireChange();
    // A message the window sent its parent about itself (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM or
    // WM_CTLCOLOR...), handed back to it by the form: true, with the result, when handled. The control's
    // colours and its clicks here; each kind adds its own notifications.
    virtual bool Reflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    TControlKind kind_;
    HWND handle_ = nullptr;
    std::wstring name_;
    TControlOwner* owner_ = nullptr;
    TNotifyEvent onClick_ = nullptr;
    TNotifyEvent onChange_ = nullptr;
    COLORREF textColor_ = CLR_DEFAULT;
    COLORREF background_ = 0;
    UniqueBrush backgroundBrush_;
    UniqueFont font_; // empty when the form's font is used
    bool handCursor_ = false;
};

class TLabel : public TControl {
public:
    TLabel() : TControl(TControlKind::Label) {}
    // Sizes itself to the new text, broken into lines that fit.
    void SetText(const std::wstring& text) override;
    // The text as it was set, before it was broken into lines.
    const std::wstring& FullText() const { return fullText_; }

protected:
    const wchar_t* WindowClass(const TControlDescription& row, DWORD& style, DWORD& exStyle) const override;
    void Created() override;

private:
    std::wstring fullText_;
};

class TEdit : public TControl {
public:
    TEdit() : TControl(TControlKind::Edit) {}

protected:
    const wchar_t* WindowClass(const TControlDescription& row, DWORD& style, DWORD& exStyle) const override;
    // EN_CHANGE: the change event.
    bool Reflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};

class TButton : public TControl {
public:
    TButton() : TControl(TControlKind::Button) {}

protected:
    const wchar_t* WindowClass(const TControlDescription& row, DWORD& style, DWORD& exStyle) const override;
};

class TCheckBox : public TControl {
public:
    TCheckBox() : TControl(TControlKind::CheckBox) {}
    bool Checked() const;
    // A change of state from code counts as a click, as one by the user does, unless asClick is false.
    void SetChecked(bool checked, bool asClick = true);

protected:
    explicit TCheckBox(TControlKind kind) : TControl(kind) {}
    const wchar_t* WindowClass(const TControlDescription& row, DWORD& style, DWORD& exStyle) const override;
};

// A run of radio buttons in a description is one group: the arrows move the choice within it, and Tab
// reaches only its chosen button. Checking one from code unchecks the others.
class TRadioButton : public TCheckBox {
public:
    TRadioButton() : TCheckBox(TControlKind::Radio) {}
    void SetChecked(bool checked, bool asClick = true);

protected:
    const wchar_t* WindowClass(const TControlDescription& row, DWORD& style, DWORD& exStyle) const override;
    void Clicked() override;

private:
    // The chosen button is the group's tab stop.
    void ChosenTakesTheTabStop();
};

class TPanel : public TControl {
public:
    TPanel() : TControl(TControlKind::Panel) {}
    // The panel's window class, registered at its first use.
    static const wchar_t* RegisteredClass();

protected:
    const wchar_t* WindowClass(const TControlDescription& row, DWORD& style, DWORD& exStyle) const override;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// A 2-pixel etched line.
class TBevel : public TControl {
public:
    TBevel() : TControl(TControlKind::Bevel) {}

protected:
    const wchar_t* WindowClass(const TControlDescription& row, DWORD& style, DWORD& exStyle) const override;
};

class TImage : public TControl {
public:
    TImage() : TControl(TControlKind::Image) {}
    // Loads the picture; an unreadable one is raised as an error and the image stays empty.
    void Load(const TPictureDescription& picture);
    // Shows a bitmap, which the caller keeps alive, centred and framed, with the text as a tag in its
    // corner; without a bitmap, the text centred in a frame. Both empty: nothing.
    void SetPicture(HBITMAP bitmap, const std::wstring& text);
    void Paint(const DRAWITEMSTRUCT& item) const;

protected:
    const wchar_t* WindowClass(const TControlDescription& row, DWORD& style, DWORD& exStyle) const override;
    // WM_DRAWITEM: paints itself.
    bool Reflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    UniqueIcon icon_; // an icon, or a PNG made into one
    SIZE size_{};
    HBITMAP bitmap_ = nullptr;
};

// Text with links, marked as <a id="name">text</a>.
class TLinkLabel : public TControl {
public:
    TLinkLabel() : TControl(TControlKind::Link) {}
    // Shows the text in lines that fit its width, hidden when empty; a tab stop only while it holds a link.
    void SetText(const std::wstring& text) override;
    // The height the text takes at the control's width.
    int IdealHeight() const;
    // The id of the link last clicked, for the click event.
    const std::wstring& ClickedLink() const { return clickedLink_; }
    void LinkClicked(const std::wstring& id);

protected:
    const wchar_t* WindowClass(const TControlDescription& row, DWORD& style, DWORD& exStyle) const override;
    void Created() override;
    // A link followed with the mouse or with Enter.
    bool Reflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    void Show(const std::wstring& text);
    std::wstring clickedLink_;
};

// A bar that shows work going on, moving on its own while it runs.
class TProgressBar : public TControl {
public:
    TProgressBar() : TControl(TControlKind::Progress) {}
    // Shows it moving, or hides it.
    void Run(bool running);

protected:
    const wchar_t* WindowClass(const TControlDescription& row, DWORD& style, DWORD& exStyle) const override;
};

// A drop-down list to choose one of its items from. Its row's height is the room of the open list.
class TComboBox : public TControl {
public:
    TComboBox() : TControl(TControlKind::ComboBox) {}
    void SetItems(const std::vector<std::wstring>& items);
    // The chosen item's index, or -1 for none.
    int SelectedIndex() const;
    // A choice made from code is no change.
    void SetSelectedIndex(int index);

protected:
    const wchar_t* WindowClass(const TControlDescription& row, DWORD& style, DWORD& exStyle) const override;
    // CBN_SELCHANGE: the change event.
    bool Reflected(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
};

// The system's open-file dialog.
class TOpenDialog {
public:
    std::wstring InitialDir;
    std::wstring Title;
    // As "Name|*.a;*.b|Other|*.c".
    std::wstring Filter;
    DWORD Options = 0; // OFN_ flags
    bool PickFolder = false; // a folder, not a file: only the common item dialog can
    std::wstring FileName;

    // True when the user confirmed a file; FileName then holds its full path. The common item dialog
    // (with the navigation pane), or the older one where that cannot be made. It has no owner.
    bool Execute();

private:
    // The common item dialog's answer, or nothing when it could not be made.
    std::optional<bool> ExecuteItemDialog();
};
