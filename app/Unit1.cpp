#include "app/Unit1.h"

#include "background/uLogonBackground.h"
#include "common/LateBound.h"
#include "common/uFunctions.h"
#include "resources/Form1.h"
#include "settings/uFrmSettings.h"
#include "ui/Application.h"
#include "update/uFrmUpdate.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

const std::wstring HomepageUrl = L"http://www.quillmoth.com/";
const std::wstring SocialPageUrl = L"https://www.facebook.com/quillmoth";

TForm1* Form1 = nullptr;

namespace {

constexpr UINT WM_READLOGONSTATE = WM_APP + 1;
constexpr UINT WM_PICTUREDECODED = WM_APP + 2;
constexpr SIZE kPictureBox = {160, 90};

} // namespace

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
    // The state is read once the window has painted: a large picture never holds up the first paint.
    pictures_ = std::make_unique<TPictureLoader>(Handle(), WM_PICTUREDECODED);
    stateReadPosted_ = ::PostMessageW(Handle(), WM_READLOGONSTATE, 0, 0);
}

void TForm1::ReadLogonState() {
    state_ = ReadLogonBackgroundState();
    std::wstring status = LogonStatusLine(state_);
    std::vector<std::wstring> reasons;
    for (const IgnoredReason& reason : ReasonsItMayBeIgnored(state_)) {
        if (reason.kind == ReasonKind::Windows8OrLater)
            status = reason.text + L"\n" + status;
        else if (reason.kind == ReasonKind::SwitchedOff)
            reasons.push_back(reason.text + L" <a id=\"switchon\">Switch on</a>");
        else if (reason.kind == ReasonKind::ResolutionPictures)
            reasons.push_back(reason.text + L" <a id=\"setaside\">Move them into \"" + SetAsideFolderName + L"\"</a>");
        else
            reasons.push_back(reason.text);
    }
    // Unchanged, nothing is touched: activation reads the state again every time.
    if (status != lblLogonStatus.Text() || Join(reasons, L"\n") != shownReasons_)
        ShowLogonState(status, reasons);

    // The picture is decoded again only when its file has changed.
    const std::pair installed = {state_.bytes, state_.written};
    if (!state_.installed) {
        installedPicture_.Reset();
        installedRequest_ = 0;
    } else if (installed != decodedInstalled_) {
        installedUnreadable_ = false;
        installedRequest_ = pictures_->Load(LogonBackgroundFile(), kPictureBox);
    }
    decodedInstalled_ = installed;
    ShowLogonPicture();
}

void TForm1::ShowLogonState(const std::wstring& status, std::vector<std::wstring> reasons) {
    shownReasons_ = Join(reasons, L"\n");
    lblLogonStatus.SetText(status);
    // The reasons below the status, which takes two lines on Windows 8.
    RECT label, band;
    ::GetWindowRect(lblLogonStatus.Handle(), &label);
    ::GetWindowRect(imgLogonBackground.Handle(), &band);
    ::MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&label), 2);
    ::MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&band), 2);
    const int room = band.bottom - label.bottom - 5;
    ::SetWindowPos(lnkLogonReasons.Handle(), nullptr, label.left, label.bottom + 5, 475, room,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    // Reasons that do not fit make way for a link to all of them.
    lnkLogonReasons.SetText(shownReasons_);
    while (reasons.size() > 1 && lnkLogonReasons.IdealHeight() > room) {
        reasons.pop_back();
        lnkLogonReasons.SetText(Join(reasons, L"\n") + L"\n<a id=\"all\">All the reasons...</a>");
    }
}

void TForm1::ShowLogonPicture() {
    HBITMAP picture = nullptr;
    std::wstring text;
    if (previewPicture_) {
        picture = previewPicture_.Get();
        text = L"Preview";
    } else if (!state_.installed) {
        text = L"Stock picture: no custom background is installed";
    } else if (installedPicture_) {
        picture = installedPicture_.Get();
    } else if (installedUnreadable_) {
        text = L"The installed picture cannot be shown";
    }
    imgLogonBackground.SetPicture(picture, text);
}

// A file box that names an image shows it as the conversion will make it: in the screen's shape. Even
// whether the file exists is left to the worker: on a network path that can take seconds.
void TForm1::Edit2Change() {
    const std::wstring image = ImageFileFromBox(Edit2.Text());
    if (image == previewFile_)
        return;
    previewFile_ = image;
    previewRequest_ = 0;
    if (image.empty()) {
        previewPicture_.Reset();
        ShowLogonPicture();
        return;
    }
    // The picture shown stays until the new one is there.
    previewRequest_ = pictures_->Load(image, kPictureBox,
                                      {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)});
}

void TForm1::lnkLogonReasonsClick() {
    const std::wstring link = lnkLogonReasons.ClickedLink();
    std::wstring failure;
    if (link == L"switchon") {
        if (!SetLogonBackgroundSwitch(true))
            failure = L"Unable to switch the custom logon background on.";
    } else if (link == L"all") {
        ShowUserMessage(Inform(DescribeLogonBackgroundState(state_)));
        return;
    } else if (link == L"setaside") {
        const std::wstring names = Join(SetResolutionPicturesAside(state_.resolutionPictures), L", ");
        std::wstring aside = AsTheUserKnowsIt(SetAsideFolder());
        aside.pop_back(); // without its closing backslash
        if (!names.empty())
            failure = L"Unable to move " + names + L" into the folder " + aside + L".";
    }
    ReadLogonState();
    if (!failure.empty())
        ShowUserMessage(Warn(failure));
}

// After Apply and Restore the picture shows what is installed, until the file box changes again.
void TForm1::ShowChangedLogonState(const UserMessage& message) {
    previewPicture_.Reset();
    previewRequest_ = 0;
    ReadLogonState();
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
    // The menu stays usable while a check waits; a second check would only ask the same again.
    if (!FrmUpdate || FrmUpdate->Checking())
        return;
    const std::wstring result = FrmUpdate->CheckForUpdates();
    if (!Handle())
        return; // the window was closed while the check waited: nobody is left to tell
    if (result.find(L'.') != std::wstring::npos) {
        if (FrmUpdate->Visible())
            return;
        FrmUpdate->Label2.SetText(NoticeText(result));
        FrmUpdate->SetPosition(TPosition::OwnerFormCenter);
        FrmUpdate->ShowModal();
    } else if (result.find(L"error") != std::wstring::npos) {
        ShowUserMessage(Warn(L"Unable to connect to the remote website..."));
    } else {
        ShowUserMessage(Inform(L"You already have the latest version."));
    }
}

void TForm1::FormCloseQuery(bool& canClose) {
    if (installing_) {
        closeRequested_ = true;
        canClose = false;
    }
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ACTIVATE:
        // Another tool may have changed the state meanwhile.
        if (LOWORD(wParam) != WA_INACTIVE && !stateReadPosted_)
            stateReadPosted_ = ::PostMessageW(Handle(), WM_READLOGONSTATE, 0, 0);
        break;
    case WM_READLOGONSTATE:
        stateReadPosted_ = false;
        ReadLogonState();
        return 0;
    case WM_PICTUREDECODED: {
        UniqueBitmap picture = pictures_->Take();
        if (wParam == installedRequest_) {
            installedRequest_ = 0;
            installedUnreadable_ = !picture;
            installedPicture_ = std::move(picture);
        } else if (wParam == previewRequest_) {
            previewRequest_ = 0;
            previewPicture_ = std::move(picture);
        }
        ShowLogonPicture();
        return 0;
    }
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
