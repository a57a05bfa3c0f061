#include "app/MainWindow.h"

#include "app/MainWindowLayout.h"
#include "background/InstallSteps.h"
#include "background/Rotation.h"
#include "common/LateBound.h"
#include "common/Screen.h"
#include "common/WindowsVersion.h"
#include "common/uFunctions.h"
#include "settings/Preferences.h"
#include "settings/SettingsWindow.h"
#include "ui/Application.h"
#include "update/UpdateWindow.h"

const std::wstring HomepageUrl = L"https://www.quillmoth.com/";
const std::wstring SocialPageUrl = L"https://www.facebook.com/quillmoth";

TForm1* Form1 = nullptr;

namespace {

constexpr UINT WM_INSTALLSTAGE = WM_APP + 10; // wParam: the InstallStage begun
constexpr UINT WM_INSTALLENDED = WM_APP + 11;

} // namespace

// While an install or a restore runs, a second one cannot start. Once it does something that takes
// long (converting, waiting for another), Restore, browse and the band's links are off, Apply becomes
// Cancel, and the hint's place tells what it does. A close asked for meanwhile cancels it and comes once
// it has stopped and its message, if any, was read: a half-done install is never left behind.
class TForm1::TInstallRunning {
public:
    explicit TInstallRunning(TForm1& form) : form_(form) {}
    ~TInstallRunning() {
        End();
        if (busy_) {
            form_.Button5.SetEnabled(true);
            SetButtons(true);
        }
        if (form_.closeRequested_) {
            form_.closeRequested_ = false;
            ::PostMessageW(form_.Handle(), WM_CLOSE, 0, 0);
        }
    }
    TInstallRunning(const TInstallRunning&) = delete;
    TInstallRunning& operator=(const TInstallRunning&) = delete;

    // A step that may take long has begun.
    void Stage(InstallStage stage) {
        ShowBusy();
        form_.progressText_ = stage == InstallStage::WaitingForAnother
                                  ? L"Waiting for another install or restore to finish..."
                                  : L"Converting the picture...";
        form_.progressStart_ = ::GetTickCount();
        form_.ShowProgress();
        form_.Label4.SetVisible(false);
        form_.lblProgress.SetVisible(true);
        form_.pbProgress.Run(true);
        form_.tmrProgress.SetEnabled(true);
    }

    bool Busy() const { return busy_; }

    // The work has stopped: the window looks as before, its buttons still off until the outcome is read.
    void End() {
        if (!busy_)
            return;
        form_.tmrProgress.SetEnabled(false);
        form_.pbProgress.Run(false);
        form_.lblProgress.SetVisible(false);
        form_.Label4.SetVisible(true);
        form_.Button5.SetText(L"Apply");
        form_.Button5.SetEnabled(false);
        if (form_.waitCursor_) {
            form_.waitCursor_ = false;
            ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        }
    }

private:
    void ShowBusy() {
        if (busy_)
            return;
        busy_ = true;
        form_.waitCursor_ = true;
        // Apply stays on, as Cancel, so that it keeps the focus it may have; a control that goes off
        // hands the focus to it, or Esc and Enter would reach no control.
        form_.Button5.SetText(L"Cancel");
        const HWND focus = ::GetFocus();
        SetButtons(false);
        if (focus && focus != form_.Button5.Handle() && !::IsWindowEnabled(focus))
            ::SetFocus(form_.Button5.Handle());
        ::SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
    }

    // All but Apply, which is Cancel while the work runs.
    void SetButtons(bool enabled) {
        form_.Button1.SetEnabled(enabled);
        form_.Button4.SetEnabled(enabled);
        form_.lnkDesktopPicture.SetEnabled(enabled);
        form_.lnkLogonReasons.SetEnabled(enabled);
    }

    TForm1& form_;
    bool busy_ = false;
};

TForm1::TForm1() = default;
TForm1::~TForm1() = default;

TFormDescription TForm1::Description() { return Form1Description(*this); }

void TForm1::FormCreate() {
    // The banner names what this Windows shows behind the sign-in.
    if (ThisWindowsTarget() == LogonTarget::LockScreen)
        Label2.SetText(L"Change the Windows lock screen and sign-in picture");
    const SIZE screen = PrimaryScreenPixels();
    Label4.SetText(L"The recommended image size should be " + std::to_wstring(screen.cx) + L" x " +
                   std::to_wstring(screen.cy) + L"px");
    // The site's link ends inside the window whatever the font makes of its text: where it would run past
    // the edge, it moves left to end under Apply.
    RECT link, apply, panel;
    ::GetWindowRect(Label3.Handle(), &link);
    ::GetWindowRect(Button5.Handle(), &apply);
    ::GetClientRect(Panel2.Handle(), &panel);
    ::MapWindowPoints(nullptr, Panel2.Handle(), reinterpret_cast<POINT*>(&link), 2);
    ::MapWindowPoints(nullptr, Panel2.Handle(), reinterpret_cast<POINT*>(&apply), 2);
    if (link.right > panel.right)
        ::SetWindowPos(Label3.Handle(), nullptr, apply.right - (link.right - link.left), link.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // What DragAcceptFiles does, without loading the shell at start-up.
    ::SetWindowLongPtrW(Handle(), GWL_EXSTYLE, ::GetWindowLongPtrW(Handle(), GWL_EXSTYLE) | WS_EX_ACCEPTFILES);
    // The program runs elevated; without these, Explorer (not elevated) could not drop files on it.
    // Windows 7 lets one window take them; Vista only the whole process.
    for (const UINT message : {UINT{WM_DROPFILES}, UINT{0x0049} /* WM_COPYGLOBALDATA */}) {
        if (late::ChangeWindowMessageFilterEx)
            late::ChangeWindowMessageFilterEx(Handle(), message, MSGFLT_ALLOW, nullptr);
        else if (late::ChangeWindowMessageFilter)
            late::ChangeWindowMessageFilter(message, MSGFLT_ADD);
    }
    band_.Start(*this);
}

void TForm1::Edit2Change() { band_.Preview(Edit2.Text(), Preferences.PicturePlacement()); }

void TForm1::lnkLogonReasonsClick() {
    if (const std::optional<UserMessage> message = band_.LinkClicked())
        ShowUserMessage(*message);
}

void TForm1::ShowChangedLogonState(const UserMessage& message) {
    band_.ShowInstalled();
    ShowUserMessage(message);
}

void TForm1::Button4Click() {
    TOpenDialog dialog;
    dialog.InitialDir = GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY);
    dialog.Title = L"Select image file...";
    dialog.Filter = L"Image File|*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff;*.webp;*.heic;*.heif";
    dialog.Options = OFN_FILEMUSTEXIST;
    if (dialog.Execute())
        Edit2.SetText(dialog.FileName);
}

void TForm1::lnkDesktopPictureClick() {
    const std::wstring picture = DesktopPictureFile();
    if (picture.empty())
        ShowUserMessage(Inform(L"The desktop has no picture to use: it shows a plain colour, or its picture "
                               L"is no longer there."));
    else
        Edit2.SetText(picture);
}

void TForm1::Button5Click() {
    // Apply is Cancel once the work takes long; a click before that (the second of a double click) is
    // no cancel.
    if (running_) {
        if (running_->Busy())
            Cancel();
        return;
    }
    const PictureChoice choice = {Preferences.PicturePlacement(), Preferences.PicturesForAllShapes(),
                                  Preferences.SharpSignIn()};
    // The conversion needs the machine more than a preview does, and the band shows its outcome after.
    band_.StopDecoding();
    Run([file = Edit2.Text(), choice](const InstallWatch& watch) {
        return InstallLogonBackground(file, GetProgramFolder(), watch, choice);
    });
}

void TForm1::Button1Click() {
    if (running_)
        return;
    band_.StopDecoding();
    Run([](const InstallWatch& watch) { return RestoreAndStopRotation(watch); });
}

void TForm1::Run(std::function<UserMessage(const InstallWatch&)> work) {
    running_ = std::make_unique<TInstallRunning>(*this);
    const HWND window = Handle();
    const auto onWorker = [this, window, work](const CancelToken& cancel) {
        outcome_ = work({cancel.Event(), [window](InstallStage stage) {
                             ::PostMessageW(window, WM_INSTALLSTAGE, static_cast<WPARAM>(stage), 0);
                         }});
    };
    if (!worker_.Start(onWorker, window, WM_INSTALLENDED)) {
        // No thread to be had: the work runs here, the window still until it ends.
        outcome_ = work({});
        InstallEnded();
    }
}

void TForm1::InstallEnded() {
    worker_.Wait();
    running_->End();
    // Cancelled by closing the window: that says all, and the window closes now.
    if (closeRequested_ && outcome_.outcome == Outcome::Cancelled)
        band_.ShowInstalled();
    else
        ShowChangedLogonState(outcome_);
    running_.reset();
}

void TForm1::Cancel() {
    if (running_)
        worker_.Cancel();
}

void TForm1::ShowProgress() {
    lblProgress.SetText(progressText_ + L" " + std::to_wstring((::GetTickCount() - progressStart_) / 1000) + L" s");
}

void TForm1::tmrProgressTimer() { ShowProgress(); }

void TForm1::Button2Click() { Close(); }

void TForm1::Exit1Click() { Close(); }

void TForm1::Homepage1Click() { ShellOpen(HomepageUrl); }

void TForm1::Label3Click() { ShellOpen(HomepageUrl); }

void TForm1::imgFacebookLikeClick() { ShellOpen(SocialPageUrl); }

void TForm1::Configure1Click() {
    if (!FrmSettings)
        return;
    FrmSettings->SetPosition(TPosition::OwnerFormCenter);
    FrmSettings->ShowModal();
    // The preview follows a changed placement.
    band_.Preview(Edit2.Text(), Preferences.PicturePlacement());
}

void TForm1::CheckforUpdates1Click() {
    if (updateNotice)
        updateNotice->RunCheckForUpdates(true);
}

void TForm1::FormCloseQuery(bool& canClose) {
    if (running_) {
        closeRequested_ = true;
        canClose = false;
        Cancel();
    }
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (band_.HandleMessage(message, wParam, lParam))
        return 0;
    switch (message) {
    case WM_COMMAND:
        // Esc, as in a dialog: it cancels what runs.
        if (LOWORD(wParam) == IDCANCEL && !lParam && running_) {
            Cancel();
            return 0;
        }
        break;
    case WM_INSTALLSTAGE:
        if (running_)
            running_->Stage(static_cast<InstallStage>(wParam));
        return 0;
    case WM_INSTALLENDED:
        if (running_)
            InstallEnded();
        return 0;
    case WM_INITMENUPOPUP:
        // Greyed while a check waits for its answer: a second one would only ask the same again.
        ::EnableMenuItem(reinterpret_cast<HMENU>(wParam), IDM_CHECKFORUPDATES1,
                         MF_BYCOMMAND | (updateNotice && updateNotice->Checking() ? MF_GRAYED : MF_ENABLED));
        break;
    case WM_SETCURSOR:
        if (waitCursor_) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
            return TRUE;
        }
        break;
    case WM_DROPFILES: {
        // A file dropped from Explorer: the first one goes into the file box.
        const UniqueDrop drop(reinterpret_cast<HDROP>(wParam));
        const UINT length = late::DragQueryFileW ? late::DragQueryFileW(drop.Get(), 0, nullptr, 0) : 0;
        if (length > 0) {
            std::wstring path(length + 1, L'\0');
            path.resize(late::DragQueryFileW(drop.Get(), 0, path.data(), length + 1));
            Edit2.SetText(path);
        }
        return 0;
    }
    }
    return TForm::HandleMessage(message, wParam, lParam);
}
