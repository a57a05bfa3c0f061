#include "update/UpdateWindow.h"

#include "background/TaskProgram.h"
#include "common/uFunctions.h"
#include "ui/Application.h"
#include "update/UpdateWindowLayout.h"
#include "update/UpdateCheck.h"

#include <utility>

namespace {
constexpr UINT WM_UPDATECHECKED = WM_APP + 20; // wParam: the check's serial

// The page's part for this copy: the installer updates an installed one in place, a portable one is
// replaced by the new zip.
std::wstring DownloadPage() {
    return DownloadPageUrl + (InstalledByTheInstaller(GetProgramPath()) ? L"#installer" : L"#portable");
}

std::wstring OpenItYourselfText(const std::wstring& address) {
    return L"Please open " + address + L" in your web browser to download the new version.";
}
} // namespace

TFrmUpdate* FrmUpdate = nullptr;

bool (*AutomaticCheckAllowed)() = nullptr;

std::wstring NoticeText(const std::wstring& version) {
    return ReplaceAllIgnoringCase(L"The new version %S is available for download.", L"%S", L"v" + version);
}

TFormDescription TFrmUpdate::Description() { return FrmUpdateDescription(*this); }

void TFrmUpdate::RunCheckForUpdates(bool tellEveryOutcome) {
    // The menu stays usable while a check waits; a check started then would only ask the same again.
    if (check_ || !Handle())
        return;
    tellEveryOutcome_ = tellEveryOutcome;
    // A worker of an earlier check that got no answer in time is left to end at its network time-out.
    checker_ = std::make_unique<Worker>(0);
    check_ = StartUpdateCheck(*checker_, UpdateCheckUrl, GetFileVersionStr(GetProgramPath()), Handle(),
                              WM_UPDATECHECKED, ++serial_);
    if (!check_)
        return Tell({});
    tmrAnswer.SetEnabled(true);
}

LRESULT TFrmUpdate::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_UPDATECHECKED) {
        if (check_ && wParam == serial_)
            CheckEnded();
        return 0;
    }
    return TForm::HandleMessage(message, wParam, lParam);
}

void TFrmUpdate::tmrAnswerTimer() {
    // A WM_TIMER already queued when the answer came still arrives.
    if (tmrAnswer.Enabled() && check_)
        CheckEnded(); // no answer in time is no answer
}

void TFrmUpdate::CheckEnded() {
    tmrAnswer.SetEnabled(false);
    Tell(std::exchange(check_, nullptr)->Result());
}

void TFrmUpdate::Tell(const UpdateCheckResult& result) {
    switch (result.outcome) {
    case UpdateCheckOutcome::NewVersion:
        if (Visible())
            return; // already offered
        Label2.SetText(NoticeText(result.version));
        SetPosition(TPosition::OwnerFormCenter);
        ShowModal();
        // Where no desktop shell opened the page for the user, the user opens it, once the notice has
        // gone: never this elevated process.
        if (std::exchange(pageNotOpened_, false))
            ShowUserMessage(Inform(OpenItYourselfText(DownloadPage())));
        return;
    case UpdateCheckOutcome::Unreachable:
    case UpdateCheckOutcome::BadAnswer:
        if (tellEveryOutcome_)
            ShowUserMessage(Warn(L"Unable to connect to the remote website..."));
        return;
    case UpdateCheckOutcome::UpToDate:
        if (tellEveryOutcome_)
            ShowUserMessage(Inform(L"You already have the latest version."));
        return;
    }
}

void TFrmUpdate::Timer1Timer() {
    // A WM_TIMER already queued when the timer was stopped still arrives; the check is once a run.
    if (!Timer1.Enabled())
        return;
    Timer1.SetEnabled(false);
    if (AutomaticCheckAllowed && AutomaticCheckAllowed())
        RunCheckForUpdates(false);
}

void TFrmUpdate::btnYesClick() {
    pageNotOpened_ = !ShellOpen(DownloadPage());
    Close();
}

void TFrmUpdate::btnNoClick() { Close(); }
