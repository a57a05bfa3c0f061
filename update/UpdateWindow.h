// The update notice: offers the download page when a check finds a new version, and makes the one
// automatic check some minutes after start.
#pragma once

#include "resources/resource.h"
#include "ui/Forms.h"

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

    // Runs one check, keeping the windows alive while it waits: empty, "error1", "error2" or a version.
    std::wstring CheckForUpdates();
    // Runs one check and shows the notice when it finds a new version; when tellEveryOutcome is set,
    // also a message that there is none, or that the site could not be reached.
    void RunCheckForUpdates(bool tellEveryOutcome);
    // Whether a check is waiting for its answer now.
    bool Checking() const { return checking_; }

    void Timer1Timer();
    void btnYesClick();
    void btnNoClick();

protected:
    TFormDescription Description() override;

private:
    bool checking_ = false;
};

extern TFrmUpdate* FrmUpdate;
