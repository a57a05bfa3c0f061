#include "app/MainWindow.h"

#include "app/MainWindowLayout.h"
#include "background/InstallSteps.h"
#include "background/Rotation.h"
#include "common/DesktopShell.h"
#include "common/Files.h"
#include "common/Language.h"
#include "common/LateBound.h"
#include "common/Screen.h"
#include "common/WindowsVersion.h"
#include "resources/Texts.h"
#include "settings/Preferences.h"
#include "settings/SettingsWindow.h"
#include "ui/Application.h"
#include "update/UpdateNotice.h"

#include <initializer_list>

const std::wstring HomepageUrl = L"https://www.quillmoth.com/";
const std::wstring SocialPageUrl = L"https://www.facebook.com/quillmoth";

namespace {

constexpr UINT WM_INSTALLSTAGE = WM_APP + 10; // wParam: the InstallStage begun
constexpr UINT WM_INSTALLENDED = WM_APP + 11;

std::wstring StepText(InstallStage stage) {
    return Text(stage == InstallStage::WaitingForAnother ? IDS_MAIN_WAITING_FOR_ANOTHER : IDS_MAIN_CONVERTING);
}

HCURSOR WorkCursor() { return ::LoadCursorW(nullptr, IDC_APPSTARTING); }

} // namespace

std::wstring RecommendedSizeText(SIZE screen) {
    return Text(IDS_MAIN_RECOMMENDED_SIZE, {std::to_wstring(screen.cx), std::to_wstring(screen.cy)});
}

std::wstring ProgressText(const std::wstring& stepText, DWORD seconds) {
    return Text(IDS_MAIN_PROGRESS, {stepText, std::to_wstring(seconds)});
}

MainWindow::MainWindow() = default;
MainWindow::~MainWindow() = default;

TFormDescription MainWindow::Description() { return MainWindowDescription(*this); }

void MainWindow::FormCreate() {
    // The banner names what this Windows shows behind the sign-in.
    if (ThisWindowsTarget() == LogonTarget::LockScreen)
        bannerLabel.SetText(Text(IDS_MAIN_BANNER_LOCK_SCREEN));
    hintLabel.SetText(RecommendedSizeText(PrimaryScreenPixels()));
    // The site's link ends inside the window whatever the font makes of its text: where it would run past
    // the edge, it moves left to end under Apply.
    RECT link, apply, panel;
    ::GetWindowRect(homepageLink.Handle(), &link);
    ::GetWindowRect(applyButton.Handle(), &apply);
    ::GetClientRect(bottomPanel.Handle(), &panel);
    ::MapWindowPoints(nullptr, bottomPanel.Handle(), reinterpret_cast<POINT*>(&link), 2);
    ::MapWindowPoints(nullptr, bottomPanel.Handle(), reinterpret_cast<POINT*>(&apply), 2);
    if (link.right > panel.right)
        ::SetWindowPos(homepageLink.Handle(), nullptr, apply.right - (link.right - link.left), link.top, 0, 0,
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
    // The Help menu, which loses and gets back its update item as the policies say.
    const HMENU bar = ::GetMenu(Handle());
    for (int i = 0; i < ::GetMenuItemCount(bar) && !helpMenu_; ++i)
        if (const HMENU menu = ::GetSubMenu(bar, i); menu && ::GetMenuState(menu, IDM_CHECK_FOR_UPDATES, MF_BYCOMMAND) != UINT(-1))
            helpMenu_ = menu;
    updateItemCaption_ = Text(IDS_MAIN_MENU_CHECK_FOR_UPDATES);
    band_.Start(*this, [this](const Policies& policies) { OnPoliciesRead(policies); });
}

PictureChoice MainWindow::ChoiceUnder(const Policies& policies) {
    return PolicyChoice(policies, Preferences.Choice());
}

void MainWindow::OnPoliciesRead(const Policies& policies) {
    policies_ = policies;
    band_.Preview(fileBox.Text(), ChoiceUnder(policies_).placement);
    // While work runs, its end brings the buttons back as the policies now say.
    if (state_ == WorkState::Idle)
        EnterState(WorkState::Idle);
}

void MainWindow::ShowUpdateItem(bool shown) {
    const bool there = ::GetMenuState(helpMenu_, IDM_CHECK_FOR_UPDATES, MF_BYCOMMAND) != UINT(-1);
    if (shown && !there)
        ::InsertMenuW(helpMenu_, 0, MF_BYPOSITION | MF_STRING, IDM_CHECK_FOR_UPDATES, updateItemCaption_.c_str());
    else if (!shown && there)
        ::DeleteMenu(helpMenu_, IDM_CHECK_FOR_UPDATES, MF_BYCOMMAND);
}

void MainWindow::OnFileBoxChange() { band_.Preview(fileBox.Text(), ChoiceUnder(policies_).placement); }

void MainWindow::OnLogonReasonsClick() {
    if (const std::optional<UserMessage> message = band_.LinkClicked())
        ShowUserMessage(*message);
}

void MainWindow::OnBrowseClick() {
    TOpenDialog dialog;
    dialog.InitialDir = GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY);
    dialog.Title = Text(IDS_MAIN_OPEN_TITLE);
    dialog.Filter = Text(IDS_MAIN_OPEN_FILTER) + L"|*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff;*.webp;*.heic;*.heif";
    dialog.Options = OFN_FILEMUSTEXIST;
    if (dialog.Execute())
        fileBox.SetText(dialog.FileName);
}

void MainWindow::OnDesktopPictureClick() {
    const std::wstring picture = DesktopPictureFile();
    if (picture.empty())
        ShowUserMessage(Inform(Text(IDS_MAIN_NO_DESKTOP_PICTURE)));
    else
        fileBox.SetText(picture);
}

void MainWindow::OnApplyClick() {
    if (state_ == WorkState::Working) {
        CancelWork();
        return;
    }
    if (state_ != WorkState::Idle)
        return;
    // Read again: a policy may have come since the window was last activated, and then the band says so.
    const Policies policies = ReadPolicies();
    if (policies.SetsPicture())
        return band_.Read();
    const PictureChoice choice = ChoiceUnder(policies);
    // The conversion needs the machine more than a preview does, and the band shows its outcome after.
    band_.StopDecoding();
    Run([file = fileBox.Text(), choice](const InstallWatch& watch) {
        return InstallLogonBackground(file, GetProgramFolder(), watch, choice);
    });
}

void MainWindow::OnRestoreClick() {
    if (state_ != WorkState::Idle)
        return;
    if (ReadPolicies().SetsPicture())
        return band_.Read();
    band_.StopDecoding();
    Run([](const InstallWatch& watch) { return RestoreAndStopRotation(watch); });
}

// While a long step runs, Restore, browse and the band's links are off, so that no second work starts, Apply
// is Cancel, and the hint's place tells what the step does. While a policy sets the picture, Apply and
// Restore are off whatever the state, and the hint's place says why.
void MainWindow::EnterState(WorkState state, const std::wstring& stepText) {
    const bool wasWorking = state_ == WorkState::Working;
    const bool working = state == WorkState::Working;
    // After a long step the buttons stay off until its outcome was read; a short work never turned them off.
    const bool buttonsOff = working || (state == WorkState::Ending && wasWorking);
    state_ = state;
    if (working) {
        stepText_ = stepText;
        stepStart_ = ::GetTickCount();
        ShowProgress();
    }
    if (working != wasWorking) {
        applyButton.SetText(Text(working ? IDS_MAIN_CANCEL : IDS_MAIN_APPLY));
        progressLabel.SetVisible(working);
        progressBar.Run(working);
        progressTimer.SetEnabled(working);
        ::SetCursor(working ? WorkCursor() : ::LoadCursorW(nullptr, IDC_ARROW));
    }
    const bool byPolicy = policies_.SetsPicture();
    hintLabel.SetVisible(!working && !byPolicy);
    policyLabel.SetVisible(!working && byPolicy);
    // Apply stays on, as Cancel, so that it keeps the focus it may have; a control that goes off hands the
    // focus to it, or Esc and Enter would reach no control. A work begun before the policy came can still
    // be cancelled.
    const HWND focus = ::GetFocus();
    applyButton.SetEnabled(working || (!buttonsOff && !byPolicy));
    restoreButton.SetEnabled(!buttonsOff && !byPolicy);
    for (TControl* control : std::initializer_list<TControl*>{&browseButton, &desktopPictureLink, &logonReasonsLink})
        control->SetEnabled(!buttonsOff);
    if (working && !wasWorking && focus && focus != applyButton.Handle() && !::IsWindowEnabled(focus))
        ::SetFocus(applyButton.Handle());
    else if (state == WorkState::Idle && byPolicy && focus && ::IsChild(Handle(), focus) && !::IsWindowEnabled(focus))
        ::SetFocus(fileBox.Handle());
}

// The hand-off to the job: the work runs there, posts the long steps it begins, and its outcome is told
// when it has ended.
void MainWindow::Run(std::function<UserMessage(const InstallWatch&)> work) {
    EnterState(WorkState::Starting);
    const HWND window = Handle();
    const auto onJob = [window, work](const CancelToken& cancel) {
        return work({cancel.Event(), [window](InstallStage stage) {
                         ::PostMessageW(window, WM_INSTALLSTAGE, static_cast<WPARAM>(stage), 0);
                     }});
    };
    // No thread to be had: the work runs here, the window still until it ends.
    if (!work_.Start(onJob, window, WM_INSTALLENDED))
        OnWorkEnded(work({}));
}

void MainWindow::OnWorkEnded(const UserMessage& outcome) {
    work_.Wait();
    EnterState(WorkState::Ending);
    band_.ShowInstalled();
    // Cancelled by closing the window: that says all.
    if (!(closeAsked_ && outcome.outcome == Outcome::Cancelled))
        ShowUserMessage(outcome);
    EnterState(WorkState::Idle);
    if (closeAsked_) {
        closeAsked_ = false;
        Close();
    }
}

void MainWindow::CancelWork() {
    // Its token only: a cancelled install still tells its outcome.
    if (WorkRuns())
        work_.Token().Cancel();
}

void MainWindow::ShowProgress() {
    progressLabel.SetText(ProgressText(stepText_, (::GetTickCount() - stepStart_) / 1000));
}

void MainWindow::OnProgressTimer() { ShowProgress(); }

void MainWindow::OnExitClick() { Close(); }

void MainWindow::OnHomepageClick() { ShellOpen(HomepageUrl); }

void MainWindow::OnBadgeClick() { ShellOpen(SocialPageUrl); }

void MainWindow::OnConfigureClick() {
    if (!SettingsDialog)
        return;
    SettingsDialog->SetPosition(TPosition::OwnerFormCenter);
    SettingsDialog->ShowModal();
    // The preview follows a changed placement.
    band_.Preview(fileBox.Text(), ChoiceUnder(policies_).placement);
}

void MainWindow::OnCheckForUpdates() {
    if (updateNotice)
        updateNotice->RunCheckForUpdates(true);
}

void MainWindow::FormCloseQuery(bool& canClose) {
    if (state_ == WorkState::Idle)
        return;
    closeAsked_ = true;
    canClose = false;
    CancelWork();
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (band_.HandleMessage(message, wParam, lParam))
        return 0;
    switch (message) {
    case WM_COMMAND:
        // Esc, as in a dialog: it cancels what runs.
        if (LOWORD(wParam) == IDCANCEL && !lParam && WorkRuns()) {
            CancelWork();
            return 0;
        }
        break;
    case WM_INSTALLSTAGE:
        if (WorkRuns())
            EnterState(WorkState::Working, StepText(static_cast<InstallStage>(wParam)));
        return 0;
    case WM_INSTALLENDED:
        if (const std::optional<UserMessage> outcome = WorkRuns() ? work_.TakeResult(lParam) : std::nullopt)
            OnWorkEnded(*outcome);
        return 0;
    case WM_INITMENUPOPUP:
        if (reinterpret_cast<HMENU>(wParam) == helpMenu_)
            ShowUpdateItem(ReadPolicies().checkForUpdates.value_or(true));
        // Greyed while a check waits for its answer: a second one would only ask the same again.
        ::EnableMenuItem(reinterpret_cast<HMENU>(wParam), IDM_CHECK_FOR_UPDATES,
                         MF_BYCOMMAND | (updateNotice && updateNotice->Checking() ? MF_GRAYED : MF_ENABLED));
        break;
    case WM_SETCURSOR:
        // Over every control while a long step runs.
        if (state_ == WorkState::Working) {
            ::SetCursor(WorkCursor());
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
            fileBox.SetText(path);
        }
        return 0;
    }
    }
    return TForm::HandleMessage(message, wParam, lParam);
}
