// The settings dialog: whether the program may look for a new version on its own, and how it makes the
// logon picture.
#pragma once

#include "common/UserMessage.h"
#include "ui/Forms.h"

// The window class tests and administrators' scripts find the dialog by.
constexpr wchar_t kSettingsWindowClass[] = L"TFrmSettings";

class SettingsWindow : public TForm {
public:
    TCheckBox notifyBox;
    TLabel placementLabel;
    TRadioButton stretchChoice;
    TRadioButton fillChoice;
    TRadioButton fitChoice;
    TCheckBox allShapesBox;
    TLabel allShapesLabel;
    TCheckBox sharpSignInBox; // Windows 10 1903 and later, in the place of the every-shape box
    // The folder whose pictures take turns at each sign-in (empty: none), and their order; they take
    // effect with OK, and closing the dialog otherwise leaves the rotation as it was.
    TLabel rotationLabel;
    TEdit rotationFolderBox;
    TButton browseFolderButton;
    TRadioButton byNameChoice;
    TRadioButton shuffledChoice;
    TLabel taskProgramLabel;
    TBevel bottomBevel;
    TPanel bottomPanel;
    TButton okButton;

    void FormCreate() override;
    void FormShow() override;
    void OnNotifyClick();
    void OnPlacementClick();
    void OnAllShapesClick();
    void OnSharpSignInClick();
    void OnBrowseFolderClick();
    void OnOkClick();

protected:
    TFormDescription Description() override;

private:
    // Shows what a choice came to; that it could not be stored (a warning that goes on) only once a run.
    void Tell(const UserMessage& message);
    bool toldNotStored_ = false;
};

extern SettingsWindow* SettingsDialog;
