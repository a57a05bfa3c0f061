#include "app/Unit1.h"

#include "app/Form1.h"
#include "background/uLogonBackground.h"
#include "common/LateBound.h"
#include "common/uFunctions.h"
#include "settings/uFrmSettings.h"
#include "ui/Application.h"
#include "update/uFrmUpdate.h"

const std::wstring HomepageUrl = L"http://www.quillmoth.com/";
const std::wstring SocialPageUrl = L"https://www.facebook.com/quillmoth";

TForm1* Form1 = nullptr;

// While an install runs, Apply, Restore and browse are disabled, the cursor waits and a request to
// close the window is kept until the outcome has been shown: a half-done install is never left behind.
class TForm1::TInstallRunning {
public:
    explicit TInstallRunning(TForm1& form) : form_(form) {
        form_.installing_ = true;
        form_.waitCursor_ = true;
        SetButtons(false);
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    }
    ~TInstallRunning() {
        EndWait();
        form_.installing_ = false;
        SetButtons(true);
        if (form_.closeRequested_) {
            form_.closeRequested_ = false;
            ::PostMessageW(form_.Handle(), WM_CLOSE, 0, 0);
        }
    }
    TInstallRunning(const TInstallRunning&) = delete;
    TInstallRunning& operator=(const TInstallRunning&) = delete;

    void EndWait() {
        if (form_.waitCursor_) {
            form_.waitCursor_ = false;
            ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
        }
    }

private:
    void SetButtons(bool enabled) {
        form_.Button5.SetEnabled(enabled);
        form_.Button1.SetEnabled(enabled);
        form_.Button4.SetEnabled(enabled);
        form_.lnkLogonReasons.SetEnabled(enabled);
    }
    TForm1& form_;
};

TFormDescription TForm1::Description() { return Form1Description(*this); }

void TForm1::FormCreate() {
    Label4.SetText(L"The recommended image size should be " + std::to_wstring(::GetSystemMetrics(SM_CXSCREEN)) +
                   L" x " + std::to_wstring(::GetSystemMetrics(SM_CYSCREEN)) + L"px");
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
    band_.Start(Handle());
}

void TForm1::Edit2Change() { band_.Preview(Edit2.Text()); }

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
    dialog.Filter = L"Image File|*.jpg;*.jpeg;*.png;*.bmp;*.gif;";
    dialog.Options = OFN_FILEMUSTEXIST;
    if (dialog.Execute())
        Edit2.SetText(dialog.FileName);
}

void TForm1::Button5Click() {
    if (installing_)
        return;
    TInstallRunning running(*this);
    const UserMessage message = InstallLogonBackground(Edit2.Text());
    running.EndWait();
    ShowChangedLogonState(message);
}

void TForm1::Button1Click() { ShowChangedLogonState(RestoreLogonBackground()); }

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
}

void TForm1::CheckforUpdates1Click() {
    if (FrmUpdate)
        FrmUpdate->RunCheckForUpdates(true);
}

void TForm1::FormCloseQuery(bool& canClose) {
    if (installing_) {
        closeRequested_ = true;
        canClose = false;
    }
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (band_.HandleMessage(message, wParam))
        return 0;
    switch (message) {
    case WM_INITMENUPOPUP:
        // Greyed while a check waits for its answer: a second one would only ask the same again.
        ::EnableMenuItem(reinterpret_cast<HMENU>(wParam), IDM_CHECKFORUPDATES1,
                         MF_BYCOMMAND | (FrmUpdate && FrmUpdate->Checking() ? MF_GRAYED : MF_ENABLED));
        break;
    case WM_SETCURSOR:
        if (waitCursor_) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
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
