// The main window: the file box, Apply and Restore, the menu and the links to the maker's pages.
#pragma once

#include "background/uLogonBackground.h"
#include "background/uLogonState.h"
#include "ui/Forms.h"
#include "ui/Picture.h"

#include <memory>
#include <string>
#include <vector>

extern const std::wstring HomepageUrl;
extern const std::wstring SocialPageUrl;

class TForm1 : public TForm {
public:
    TPanel Panel1;
    TImage Image1;
    TLabel Label1;
    TLabel Label2;
    TImage imgFacebookLike;
    TLabel Label5;
    TEdit Edit2;
    TButton Button4;
    TButton Button5;
    TLabel Label4;
    TBevel Bevel1;
    TPanel Panel2;
    TButton Button1;
    TButton Button2;
    TLabel Label3;
    // What the logon screen will show, and why it might not.
    TImage imgLogonBackground;
    TLabel lblLogonStatus;
    TLinkLabel lnkLogonReasons;

    void FormCreate() override;
    void Button4Click();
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

protected:
    TFormDescription Description() override;
    void FormCloseQuery(bool& canClose) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    class TInstallRunning;
    // Reads the state again and shows it; the installed picture is decoded again when its file changed.
    void ReadLogonState();
    void ShowLogonState(const std::wstring& status, std::vector<std::wstring> reasons);
    void ShowLogonPicture();
    void ShowChangedLogonState(const UserMessage& message);

    LogonBackgroundState state_;
    std::unique_ptr<TPictureLoader> pictures_;
    bool stateReadPosted_ = false;
    std::pair<int64_t, uint64_t> decodedInstalled_{-1, 0}; // bytes and write time of the picture last decoded
    unsigned installedRequest_ = 0, previewRequest_ = 0; // the decodings awaited
    UniqueBitmap installedPicture_, previewPicture_;
    bool installedUnreadable_ = false;
    std::wstring previewFile_; // the image the file box names
    std::wstring shownReasons_; // all of them, also when some did not fit
    bool installing_ = false;
    bool waitCursor_ = false;
    bool closeRequested_ = false;
};

extern TForm1* Form1;

