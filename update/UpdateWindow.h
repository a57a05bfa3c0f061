// The update notice: offers the download page when a check finds a new version, and makes the one
// automatic check some minutes after start.
#pragma once

#include "common/Worker.h"
#include "resources/resource.h"
#include "ui/Forms.h"
#include "update/UpdateCheck.h"

#include <memory>
#include <string>

// Asked when the automatic check's timer fires: whether the user allows it. Start-up sets it; unset
// means never.
extern bool (*AutomaticCheckAllowed)();

// The notice's sentence for a version token, as "The new version v1.0.0.1 is available for download.".
std::wstring NoticeText(const std::wstring& version);

class TFrmUpdate : public TForm {
public:
    TLabel Label2; // "The new version ... is available for download."
    TLabel Label3; // the question
    TLabel Label4; // the advice to close the program first
    TBevel Bevel1;
    TPanel Panel1; // the bottom panel
    TButton btnYes;
    TButton btnNo;
    TTimer Timer1{*this, IDT_TIMER1, 300000, Event(&TFrmUpdate::Timer1Timer)}; // the automatic check
    TTimer tmrAnswer{*this, IDT_ANSWER, 8000, Event(&TFrmUpdate::tmrAnswerTimer), false}; // a check's wait

    // Starts one check; at its answer, or at eight seconds without one, shows the notice when it found a
    // new version, and when tellEveryOutcome is set, also a message that there is none, or that the site
    // could not be reached.
    void RunCheckForUpdates(bool tellEveryOutcome);
    // Whether a check is waiting for its answer now.
    bool Checking() const { return check_ != nullptr; }

    void Timer1Timer();
    void tmrAnswerTimer();
    void btnYesClick();
    void btnNoClick();

protected:
    TFormDescription Description() override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The check has its answer, or no longer waits for one.
    void CheckEnded();
    void Tell(const UpdateCheckResult& result);

    std::unique_ptr<Worker> checker_;
    std::shared_ptr<UpdateCheck> check_; // the check waiting for its answer
    WPARAM serial_ = 0; // of the latest check: an answer of one left behind is not its
    bool tellEveryOutcome_ = false;
    bool pageNotOpened_ = false; // Yes could not have the download page opened
};

extern TFrmUpdate* FrmUpdate;
