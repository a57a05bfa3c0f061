#include "update/UpdateNotice.h"

#include "background/Policy.h"
#include "background/TaskProgram.h"
#include "common/DesktopShell.h"
#include "common/FileVersion.h"
#include "common/Files.h"
#include "common/Language.h"
#include "resources/Texts.h"
#include "ui/Application.h"
#include "update/UpdateCheck.h"
#include "update/UpdateNoticeLayout.h"

#include <optional>
#include <utility>

namespace {
constexpr UINT WM_UPDATECHECKED = WM_APP + 20; // lParam: the job's, telling its checks apart

// The page's part for this copy: the installer updates an installed one in place, a portable one is
// replaced by the new zip.
std::wstring DownloadPage() {
    return DownloadPageUrl + (InstalledByTheInstaller(GetProgramPath()) ? L"#installer" : L"#portable");
}

std::wstring OpenItYourselfText(const std::wstring& address) { return Text(IDS_UPDATE_OPEN_IT_YOURSELF, {address}); }
} // namespace

UpdateNotice* updateNotice = nullptr;

bool (*AutomaticCheckAllowed)() = nullptr;

std::wstring NoticeText(const std::wstring& version) { return Text(IDS_UPDATE_NOTICE, {version}); }

TFormDescription UpdateNotice::Description() { return UpdateNoticeDescription(*this); }

void UpdateNotice::RunCheckForUpdates(bool tellEveryOutcome) {
    // The menu stays usable while a check waits; a check started then would only ask the same again.
    if (check_.Awaited() || !Handle())
        return;
    // Switched off by the organisation: nothing reaches the network, whoever asks.
    if (!ReadPolicies().checkForUpdates.value_or(true))
        return;
    tellEveryOutcome_ = tellEveryOutcome;
    // A check of before that got no answer in time is left to end at its network time-out; the job
    // never hands its answer to this one.
    if (!StartUpdateCheck(check_, UpdateCheckUrl, GetFileVersionStr(GetProgramPath()), Handle(), WM_UPDATECHECKED))
        return Tell({});
    answerTimer.SetEnabled(true);
}

LRESULT UpdateNotice::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_UPDATECHECKED) {
        if (const std::optional<UpdateCheckResult> result = check_.TakeResult(lParam))
            CheckEnded(*result);
        return 0;
    }
    return TForm::HandleMessage(message, wParam, lParam);
}

void UpdateNotice::OnAnswerTimer() {
    // A WM_TIMER already queued when the answer came still arrives.
    if (!answerTimer.Enabled() || !check_.Awaited())
        return;
    // An answer on its way counts; no answer in time is no answer.
    const std::optional<UpdateCheckResult> result = check_.TakeResult();
    check_.Cancel();
    CheckEnded(result.value_or(UpdateCheckResult{}));
}

void UpdateNotice::CheckEnded(const UpdateCheckResult& result) {
    answerTimer.SetEnabled(false);
    Tell(result);
}

void UpdateNotice::Tell(const UpdateCheckResult& result) {
    switch (result.outcome) {
    case UpdateCheckOutcome::NewVersion:
        if (Visible())
            return; // already offered
        noticeLabel.SetText(NoticeText(result.version));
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
            ShowUserMessage(Warn(Text(IDS_UPDATE_UNREACHABLE)));
        return;
    case UpdateCheckOutcome::UpToDate:
        if (tellEveryOutcome_)
            ShowUserMessage(Inform(Text(IDS_UPDATE_UP_TO_DATE)));
        return;
    }
}

void UpdateNotice::OnAutoCheckTimer() {
    // A WM_TIMER already queued when the timer was stopped still arrives; the check is once a run.
    if (!autoCheckTimer.Enabled())
        return;
    autoCheckTimer.SetEnabled(false);
    const std::optional<bool> policy = ReadPolicies().checkForUpdates;
    if (policy.value_or(AutomaticCheckAllowed && AutomaticCheckAllowed()))
        RunCheckForUpdates(false);
}

void UpdateNotice::OnYesClick() {
    pageNotOpened_ = !ShellOpen(DownloadPage());
    Close();
}

void UpdateNotice::OnNoClick() { Close(); }
