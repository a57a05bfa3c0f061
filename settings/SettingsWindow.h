// The settings dialog: whether the program may look for a new version on its own, how it makes the
// logon picture, and the language it speaks. What Group Policy sets shows the policy's value, off, with
// the reason below it.
#pragma once

#include "background/Policy.h"
#include "common/UserMessage.h"
#include "ui/Forms.h"

// The window class tests and administrators' scripts find the dialog by.
constexpr wchar_t kSettingsWindowClass[] = L"TFrmSettings";

class SettingsWindow : public TForm {
public:
    TCheckBox notifyBox;
    TLabel notifyReasonLabel;
    TLabel placementLabel;
    TRadioButton stretchChoice;
    TRadioButton fillChoice;
    TRadioButton fitChoice;
    TLabel placementReasonLabel;
    TCheckBox allShapesBox;
    TLabel allShapesLabel;
    TLabel allShapesReasonLabel;
    TCheckBox sharpSignInBox; // Windows 10 1903 and later, in the place of the every-shape box
    TLabel sharpSignInReasonLabel;
    // The folder whose pictures take turns at each sign-in (empty: none), and their order; they take
    // effect with OK, and closing the dialog otherwise leaves the rotation as it was.
    TLabel rotationLabel;
    TEdit rotationFolderBox;
    TButton browseFolderButton;
    TRadioButton byNameChoice;
    TRadioButton shuffledChoice;
    TLabel taskProgramLabel;
    TLabel rotationReasonLabel;
    // Windows' language, then each the program speaks by its own name; stored with OK, it takes effect at
    // the next start, which the note says once the user chose another.
    TLabel languageLabel;
    TComboBox languageBox;
    TLabel languageNoteLabel;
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
    void OnLanguageChange();
    void OnOkClick();

protected:
    TFormDescription Description() override;

private:
    // Shows what a choice came to; that it could not be stored (a warning that goes on) only once a run.
    void Tell(const UserMessage& message);
    // The choices as they now hold: the user's, and in their place, off, what the policies set.
    void ShowChoices(const Policies& policies);
    void ShowRotation(const Policies& policies);
    // The stored language chosen in the list, without the note.
    void ShowLanguage();
    // Puts the language's row below `above`, the bottom of what the rotation shows, in the client area.
    void PlaceLanguage(int above);
    void StoreLanguage();
    bool toldNotStored_ = false;
    bool allShapesOffered_ = true; // Windows 7
    bool sharpSignInOffered_ = false; // Windows 10 1903 and later
    int shownLanguage_ = 0; // the list's item for the stored language, as the dialog opened
};

extern SettingsWindow* SettingsDialog;
