#include "update/uFrmUpdate.h"

#include "common/uFunctions.h"
#include "resources/FrmUpdate.h"
#include "settings/uFrmSettings.h"
#include "update/uUpdateCheck.h"

TFrmUpdate* FrmUpdate = nullptr;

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

void TFrmUpdate::RunCheckForUpdates() {
    // The menu stays usable while a check waits; a check started then would only ask the same again.
    if (checking_)
        return;
    const std::wstring result = CheckForUpdates();
    if (result.find(L'.') == std::wstring::npos)
        return;
    Label2.SetText(NoticeText(result));
    if (!Visible())
        ShowModal();
}

void TFrmUpdate::Timer1Timer() {
    // A WM_TIMER already queued when the timer was stopped still arrives; the check is once a run.
    if (!Timer1.Enabled())
        return;
    Timer1.SetEnabled(false);
    if (FrmSettings && FrmSettings->cbxNotifyOnNewVersion.Checked())
        RunCheckForUpdates();
}

void TFrmUpdate::btnYesClick() {
    ShellOpen(DownloadPageUrl);
    Close();
}

void TFrmUpdate::btnNoClick() { Close(); }
