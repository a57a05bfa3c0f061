// The main window: the file box, Apply and Restore, the menu and the links to the maker's pages.
#pragma once

#include "app/LogonStateBand.h"
#include "background/InstallSteps.h"
#include "common/UserMessage.h"
#include "common/Job.h"
#include "resources/resource.h"
#include "ui/Forms.h"

#include <functional>
#include <string>

extern const std::wstring HomepageUrl;
extern const std::wstring SocialPageUrl;

class TForm1 : public TForm {
public:
    TPanel Panel1; // the blue heading
    TImage Image1; // the program's icon in it
    TLabel Label1; // "Brisvane"
    TLabel Label2; // "Change Windows 7 logon background image"
    TImage imgFacebookLike; // the badge that opens the maker's page
    TLabel Label5; // "Select custom wallpaper image file:"
    TEdit Edit2; // the file box
    TButton Button4; // "...": browse for the image
    TLinkLabel lnkDesktopPicture; // fills the file box with the desktop's picture
    TButton Button5; // "Apply"
    TLabel Label4; // the recommended image size, in red
    TBevel Bevel1; // the line above the bottom panel
    TPanel Panel2; // the bottom panel
    TButton Button1; // "Restore Original Image"
    TButton Button2; // "Exit"
    TLinkLabel Label3; // the link to the maker's homepage
    // What a long install or restore is doing, with a Cancel where Apply was.
    TLabel lblProgress;
    TProgressBar pbProgress;
    TTimer tmrProgress{*this, IDT_PROGRESS, 1000, Event(&TForm1::tmrProgressTimer), false};
    // What the logon screen will show, and why it might not.
    TImage imgLogonBackground;
    TLabel lblLogonStatus;
    TLinkLabel lnkLogonReasons;

    TForm1();
    ~TForm1() override;
    void FormCreate() override;
    void Button4Click();
    void lnkDesktopPictureClick();
    void Button5Click();
    void Button1Click();
    void Button2Click();
    void Exit1Click();
    void Homepage1Click();
    void Label3Click();
    void imgFacebookLikeClick();
    void Configure1Click();
    void CheckforUpdates1Click();
    void Edit2Change();
    void lnkLogonReasonsClick();
    void tmrProgressTimer();

protected:
    TFormDescription Description() override;
    void FormCloseQuery(bool& canClose) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    class TInstallRunning;
    // After Apply and Restore: the band shows what is installed now, and the outcome is told.
    void ShowChangedLogonState(const UserMessage& message);
    // Starts an install or a restore on the worker, which the user follows; its outcome is told when it
    // has ended (InstallEnded).
    void Run(std::function<UserMessage(const InstallWatch&)> work);
    void InstallEnded();
    void ShowProgress();
    void Cancel();

    TLogonStateBand band_{imgLogonBackground, lblLogonStatus, lnkLogonReasons};
    std::unique_ptr<TInstallRunning> running_; // while an install or restore runs: how the window looks
    UserMessage outcome_; // the install's or restore's, written by the worker before it ends
    std::wstring progressText_; // what it is doing now
    DWORD progressStart_ = 0; // since when
    bool waitCursor_ = false;
    bool closeRequested_ = false;
    // Last, so that it is the first to go: it stops the work that writes into the members above.
    Job<void> worker_;
};

extern TForm1* Form1;

