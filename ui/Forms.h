// A form: a top-level window built from its window description, with its controls as members.
// Building it lives in FormBuild.cpp, running it (showing, the modal loop, messages) in Forms.cpp.
#pragma once

#include "ui/Controls.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

class TTimer;

enum class TPosition { Designed, DesktopCenter, ScreenCenter, OwnerFormCenter };

// A row without an event opens a top-level menu; the rows with events that follow are its items,
// each with its command id.
struct TMenuItemDescription {
    const wchar_t* name;
    std::wstring caption;
    UINT id = 0;
    TNotifyEvent onClick = nullptr;
};

struct TFormDescription {
    const wchar_t* className; // the window class, as tools and tests look for it
    std::wstring caption;
    int clientWidth = 0;
    int clientHeight = 0;
    TColor color = clBtnFace;
    TPosition position = TPosition::Designed;
    std::vector<TControlDescription> controls{};
    std::vector<TMenuItemDescription> menu{};
    TControl* activeControl = nullptr; // where the focus starts, when not at the first tab stop
};

// What a form takes from the application that creates it.
struct TFormHost {
    bool mainForm = false; // closing it ends the program
    HWND owner = nullptr; // the window it stands on, for a form that is not the main one
    bool taskbarButton = false; // a button of its own on the taskbar
    void (*handleException)() noexcept = nullptr; // the default error handler, called inside a catch block
};

// Top-level window with a single fixed border and only the system-menu icon, font Tahoma -11 (at 96 dpi).
class TForm : public TControlOwner {
public:
    TForm(const TForm&) = delete;
    TForm& operator=(const TForm&) = delete;

    HWND Handle() const { return handle_; }
    bool Visible() const;
    void Show();
    void Hide();
    // Shows the form with its owner disabled until it is closed; it is hidden, not destroyed, then.
    int ShowModal();
    // Asks FormCloseQuery; then ends the program (main form), ends ShowModal, or hides the form.
    void Close();
    void SetPosition(TPosition position) { position_ = position; }
    HFONT Font() const { return font_.Get(); }

    // Creates the window and its controls from the description. Called once, by the application.
    void CreateHandle(const TFormHost& host);
    // Runs the form's creation event.
    virtual void FormCreate() {}
    // Hands an error to the host's default error handler; without one, the error is dropped.
    void HandleException() noexcept override;
    void FocusFirstControl() override;
    // Makes room for a text and shows a shortened one in full in a tooltip.
    void TextFitted(HWND control, const std::wstring& shortenedFrom) override;
    // The tooltip of a control; an empty text takes it away.
    void SetHint(HWND control, const std::wstring& hint);
    // The form grows taller when its controls reach into the panels at its bottom, as far as the screen's
    // work area allows, and back to its design when they no longer need it.
    void FitToContent();
    // While it lives, texts that change fit the form once, when it goes: a form changing several of
    // them neither grows nor shrinks on the way.
    class FitOnce {
    public:
        explicit FitOnce(TForm& form) : form_(form) { ++form_.fitHeld_; }
        ~FitOnce() {
            if (--form_.fitHeld_ == 0)
                form_.FitToContent();
        }
        FitOnce(const FitOnce&) = delete;
        FitOnce& operator=(const FitOnce&) = delete;

    private:
        TForm& form_;
    };
    // How far down the controls above the bottom panels may reach, the form grown as far as it can.
    int LargestContentBottom() const;

protected:
    TForm() = default;
    virtual TFormDescription Description() = 0;
    // Runs each time the form is about to show.
    virtual void FormShow() {}
    // Whether the form may close now.
    virtual void FormCloseQuery(bool& canClose) { canClose = true; }
    // The form's messages; what it does not handle goes to DefaultHandler.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);

private:
    friend class TTimer;
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls(const TFormDescription& description, std::exception_ptr& pictureError);
    void TakeDescription(TControl& control, const TControlDescription& row);
    void PutInTabOrder(const TFormDescription& description);
    void GrowToTexts(const TFormDescription& description);
    void BuildMenu(const TFormDescription& description, HMENU bar);
    void PlaceAtPosition();
    // Where the focus starts: the designed control, or the first tab stop.
    HWND FirstControl() const;
    // The lowest bottom of the controls above the bottom panels, in the client area.
    int ContentBottom() const;
    // The work area of the screen the form is on.
    RECT WorkArea() const;
    // The largest client height the screen's work area leaves the form.
    int LargestClientHeight() const;
    // WM_ACTIVATE: the focus kept while the form is inactive and given back when it is active again.
    void Activated(bool active, bool minimised);

    HWND handle_ = nullptr;
    TFormHost host_;
    TPosition position_ = TPosition::Designed;
    COLORREF color_ = 0;
    UniqueBrush brush_;
    UniqueFont font_;
    std::vector<std::pair<UINT, TNotifyEvent>> menuEvents_; // by command id
    std::vector<TTimer*> timers_;
    HWND tooltip_ = nullptr;
    HWND defaultButton_ = nullptr;
    HWND activeControl_ = nullptr;
    int designedClientHeight_ = 0;
    std::vector<std::pair<HWND, int>> bottomAligned_; // and how far above the client area's bottom each starts
    int bottomBlock_ = 0; // the height of what is aligned to the bottom
    int fitHeld_ = 0; // FitOnce objects alive
    int modalResult_ = 0;
    bool modal_ = false;
    bool placed_ = false;
    HWND focus_ = nullptr; // the control that had the focus when the form was last deactivated
};

// The keyboard as in dialogs, for every form: Tab and the arrows move the focus, Esc closes a dialog,
// and Enter presses the focused button. For the message loops' hook; true when the key was handled.
bool HandleDialogKeys(MSG& message);

// A timer of a form; its event runs on the UI thread.
class TTimer {
public:
    TTimer(TForm& owner, UINT_PTR id, UINT interval, TNotifyEvent onTimer, bool enabled = true);
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

private:
    friend class TForm;
    void Start();
    TForm& owner_;
    UINT interval_;
    TNotifyEvent onTimer_;
    bool enabled_;
    UINT_PTR id_;
};
