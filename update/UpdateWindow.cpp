#include "update/UpdateWindow.h"

#include "common/uFunctions.h"
#include "ui/Application.h"
#include "update/UpdateWindowLayout.h"
#include "update/UpdateCheck.h"

TFrmUpdate* FrmUpdate = nullptr;

bool (*AutomaticCheckAllowed)() = nullptr;

std::wstring NoticeText(const std::wstring& version) {
    return ReplaceAllIgnoringCase(L"The new version %S is available for download.", L"%S", L"v" + version);
}

TFormDescription TFrmUpdate::Description() { return FrmUpdateDescription(*this); }

std::wstring TFrmUpdate::CheckForUpdates() {
    checking_ = true;
    struct Done {
        bool& checking;
        ~Done() { checking = false; }
    } done{checking_};
    return ::CheckForUpdates();
}

void TFrmUpdate::RunCheckForUpdates(bool tellEveryOutcome) {
    // The menu stays usable while a check waits; a check started then would only ask the same again.
    if (checking_)
        return;
    const std::wstring result = CheckForUpdates();
    if (!Handle())
        return; // the program was closed while the check waited: nobody is left to tell
    switch (ClassifyUpdateCheckResult(result)) {
    case UpdateCheckOutcome::NewVersion:
        if (Visible())
            return; // already offered
        Label2.SetText(NoticeText(result));
        SetPosition(TPosition::OwnerFormCenter);
        ShowModal();
        return;
    case UpdateCheckOutcome::Failed:
        if (tellEveryOutcome)
            ShowUserMessage(Warn(L"Unable to connect to the remote website..."));
        return;
    case UpdateCheckOutcome::UpToDate:
        if (tellEveryOutcome)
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
    ShellOpen(DownloadPageUrl);
    Close();
}

void TFrmUpdate::btnNoClick() { Close(); }
