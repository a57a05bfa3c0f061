// The update notice: offers the download page when a check finds a new version, and makes the one
// automatic check some minutes after start. Group Policy may switch the checks off (none is ever made then) or
// on (the automatic one is made whatever the user chose).
#pragma once

#include "common/Job.h"
#include "resources/resource.h"
#include "ui/Forms.h"
#include "update/UpdateCheck.h"

#include <string>

// Asked when the automatic check's timer fires: whether the user allows it, where no policy decides.
// Start-up sets it; unset means never.
extern bool (*AutomaticCheckAllowed)();

// The notice's window class: tests and administrators' scripts find it by this name.
inline constexpr wchar_t UpdateNoticeClass[] = L"TFrmUpdate";

// The notice's sentence for a version token, as "The new version v1.0.0.1 is available for download.".
std::wstring NoticeText(const std::wstring& version);

class UpdateNotice : public TForm {
public:
    TLabel noticeLabel; // "The new version ... is available for download."
    TLabel questionLabel;
    TLabel adviceLabel; // to close the program first
    TBevel bottomBevel;
    TPanel bottomPanel;
    TButton yesButton;
    TButton noButton;
    TTimer autoCheckTimer{*this, IDT_TIMER1, 300000, Event(&UpdateNotice::OnAutoCheckTimer)};
    TTimer answerTimer{*this, IDT_ANSWER, 8000, Event(&UpdateNotice::OnAnswerTimer), false}; // a check's wait

    // Starts one check; at its answer, or at eight seconds without one, shows the notice when it found a
    // new version, and when tellEveryOutcome is set, also a message that there is none, or that the site
    // could not be reached.
    void RunCheckForUpdates(bool tellEveryOutcome);
    // Whether a check is waiting for its answer now.
    bool Checking() const { return check_.Awaited(); }

    void OnAutoCheckTimer();
    void OnAnswerTimer();
    void OnYesClick();
    void OnNoClick();

protected:
    TFormDescription Description() override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The check has its answer, or no longer waits for one.
    void CheckEnded(const UpdateCheckResult& result);
    void Tell(const UpdateCheckResult& result);

    // No patience: a check still asking never holds up the closing, and ends at its network time-out.
    Job<UpdateCheckResult> check_{0};
    bool tellEveryOutcome_ = false;
    bool pageNotOpened_ = false; // Yes could not have the download page opened
};

extern UpdateNotice* updateNotice;
