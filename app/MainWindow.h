// The main window: the file box, Apply and Restore, the menu and the links to the maker's pages.
#pragma once

#include "app/LogonStateBand.h"
#include "background/InstallSteps.h"
#include "background/Policy.h"
#include "common/UserMessage.h"
#include "common/Job.h"
#include "resources/resource.h"
#include "ui/Forms.h"

#include <functional>
#include <string>

extern const std::wstring HomepageUrl;
extern const std::wstring SocialPageUrl;

// The window class tests and administrators' scripts find the main window by.
constexpr wchar_t kMainWindowClass[] = L"TForm1";

// The hint below the file box: the size the picture is best made in, the primary screen's.
std::wstring RecommendedSizeText(SIZE screen);
// The progress line: what the long step does, and for how many seconds it has done it.
std::wstring ProgressText(const std::wstring& stepText, DWORD seconds);

// Where an install or a restore stands, as the window shows it.
enum class WorkState {
    Idle,
    Starting, // begun, nothing long yet: a second click on Apply is no cancel
    Working, // a long step runs: Apply is Cancel, the other buttons are off, its progress shows
    Ending, // stopped, its outcome is being told: the buttons stay as they were, Apply off after a long step
};

class MainWindow : public TForm {
public:
    TPanel headingPanel;
    TImage iconImage;
    TLabel titleLabel;
    TLabel bannerLabel;
    TImage badgeImage; // opens the maker's page
    TLabel fileLabel;
    TEdit fileBox;
    TButton browseButton;
    TLinkLabel desktopPictureLink; // fills the file box with the desktop's picture
    TButton applyButton;
    TLabel hintLabel; // the recommended image size
    TLabel policyLabel; // in the hint's place: why Apply and Restore are off
    TBevel bottomBevel;
    TPanel bottomPanel;
    TButton restoreButton;
    TButton exitButton;
    TLinkLabel homepageLink;
    // In the hint's place while a long step runs: what it does, for how long, and a moving bar.
    TLabel progressLabel;
    TProgressBar progressBar;
    TTimer progressTimer{*this, IDT_PROGRESS, 1000, Event(&MainWindow::OnProgressTimer), false};
    // What the logon screen will show, and why it might not.
    TImage logonPicture;
    TLabel logonStatusLabel;
    TLinkLabel logonReasonsLink;

    MainWindow();
    ~MainWindow() override;
    void FormCreate() override;
    void OnBrowseClick();
    void OnDesktopPictureClick();
    void OnApplyClick();
    void OnRestoreClick();
    void OnExitClick();
    void OnHomepageClick();
    void OnBadgeClick();
    void OnConfigureClick();
    void OnCheckForUpdates();
    void OnFileBoxChange();
    void OnLogonReasonsClick();
    void OnProgressTimer();

protected:
    TFormDescription Description() override;
    void FormCloseQuery(bool& canClose) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // The one place that changes the controls, Apply's caption, the progress and the cursor for the work;
    // stepText is what a long step does (Working only).
    void EnterState(WorkState state, const std::wstring& stepText = {});
    // Starts an install or a restore on the job; OnWorkEnded tells its outcome.
    void Run(std::function<UserMessage(const InstallWatch&)> work);
    void OnWorkEnded(const UserMessage& outcome);
    void CancelWork();
    void ShowProgress();
    // The band has read the policies: Apply and Restore, the preview and the menu follow them.
    void OnPoliciesRead(const Policies& policies);
    // How Apply would make the picture: the user's settings, with what the policies set in their place.
    static PictureChoice ChoiceUnder(const Policies& policies);
    // Help > Check for Updates is there only while no policy switches the checks off.
    void ShowUpdateItem(bool shown);
    bool WorkRuns() const { return state_ == WorkState::Starting || state_ == WorkState::Working; }

    TLogonStateBand band_{logonPicture, logonStatusLabel, logonReasonsLink};
    WorkState state_ = WorkState::Idle;
    Policies policies_; // as the band last read them
    HMENU helpMenu_ = nullptr;
    std::wstring updateItemCaption_; // to put the item back
    // A close asked for while the work runs or its outcome shows: the work is cancelled, and the window
    // closes once its outcome was read, so that a half-done install is never left behind.
    bool closeAsked_ = false;
    std::wstring stepText_; // what the long step does
    DWORD stepStart_ = 0; // since when
    // Last, so that it is the first to go: it stops the work before the window's members go.
    Job<UserMessage> work_;
};
