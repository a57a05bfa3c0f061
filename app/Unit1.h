// The main window: the file box, Apply and Restore, the menu and the links to the maker's pages.
#pragma once

#include "background/uLogonBackground.h"
#include "ui/Forms.h"

#include <string>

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

protected:
    TFormDescription Description() override;
    void FormCloseQuery(bool& canClose) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    class TInstallRunning;
    bool installing_ = false;
    bool waitCursor_ = false;
    bool closeRequested_ = false;
};

extern TForm1* Form1;

