// The main window's band below the file box: what the logon screen will show (the installed picture, or
// a preview of the image the file box names), whether the custom background is on (on Windows 10 and 11:
// which lock screen picture is set), and why the screen may ignore it, with links that mend what the
// program can mend. The controls are the window's. While Group Policy sets the picture, the status says so
// first.
#pragma once

#include "background/LockScreen.h"
#include "background/LogonState.h"
#include "background/Policy.h"
#include "common/UserMessage.h"
#include "ui/Controls.h"
#include "ui/Forms.h"
#include "ui/Picture.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A reason of the band's, on Windows 7 and 8, with the link to what mends it where the program can.
std::wstring ReasonLine(const IgnoredReason& reason);

class TLogonStateBand {
public:
    TLogonStateBand(TImage& picture, TLabel& status, TLinkLabel& reasons);
    ~TLogonStateBand();
    TLogonStateBand(const TLogonStateBand&) = delete;
    TLogonStateBand& operator=(const TLogonStateBand&) = delete;

    // Starts on the window the controls stand in, once it exists: the state is read after the window
    // has painted, and again whenever the window is activated. The window grows to hold what the band says.
    // policiesRead is told the policies each time the state was read: an administrator's gpupdate may
    // have changed them meanwhile.
    void Start(TForm& window, std::function<void(const Policies&)> policiesRead);
    // Sees the window's messages first; true when the message was the band's own and is done.
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Reads the state again and shows it; the installed picture is decoded again when its file changed.
    void Read();
    // The image the file box names, shown as the conversion will shape it, in place of the installed one.
    void Preview(const std::wstring& fileBoxText, Placement placement);
    // The preview being made is no longer wanted (an install starts): its decoding stops. What the box
    // shows stays until the next change.
    void StopPreview();
    // An install or a restore starts: no decoding holds the installed picture's file while it changes, and
    // the picture is decoded again when the state is next read.
    void StopDecoding();
    // After an install or a restore: the preview goes, and the state is read again.
    void ShowInstalled();
    // Does what the clicked link offers; what the user should be told then, if anything.
    std::optional<UserMessage> LinkClicked();

private:
    void ShowState(const std::wstring& status, std::vector<std::wstring> reasons);
    void ShowPicture();
    // Where a picture goes: the picture box inside its one-pixel frame.
    SIZE PictureRoom() const;

    TImage& picture_;
    TLabel& status_;
    TLinkLabel& reasons_;
    TForm* form_ = nullptr; // the window, once started
    std::function<void(const Policies&)> policiesRead_;
    std::unique_ptr<PictureLoader> pictures_;
    bool lockScreen_ = false; // Windows 10 and 11
    LogonBackgroundState state_; // on Windows 7 and 8
    LockScreenState lockState_; // on Windows 10 and 11
    std::wstring installedFile_; // the picture the screen shows; empty for the stock one
    bool readPosted_ = false;
    UniqueBitmap installedPicture_;
    DecodedPicture preview_; // of the image the file box names
    bool installedUnreadable_ = false;
    std::wstring previewFile_; // the image the file box names
    Placement previewPlacement_ = Placement::Stretch;
    std::wstring shownReasons_; // all of them, also when some did not fit
};
