// The settings dialog: whether the program may look for a new version on its own, and how it makes the
// logon picture.
#pragma once

#include "common/Registry.h"
#include "ui/Forms.h"

class TFrmSettings : public TForm {
public:
    TCheckBox cbxNotifyOnNewVersion;
    TLabel lblPlacement;
    TRadioButton rbStretch;
    TRadioButton rbFill;
    TRadioButton rbFit;
    TCheckBox cbxAllShapes;
    TLabel lblAllShapes;
    TCheckBox cbxSharpSignIn; // Windows 10 1903 and later, in the place of the every-shape box
    // The folder whose pictures take turns at each sign-in (empty: none), and their order; they take
    // effect with OK, and closing the dialog otherwise leaves the rotation as it was.
    TLabel lblRotation;
    TEdit edtRotationFolder;
    TButton btnRotationFolder;
    TRadioButton rbByName;
    TRadioButton rbShuffled;
    TLabel lblTaskProgram;
    TBevel Bevel2;
    TPanel Panel1; // the bottom panel
    TButton btnOK;

    void FormCreate() override;
    void FormShow() override;
    void cbxNotifyOnNewVersionClick();
    void rbPlacementClick();
    void cbxAllShapesClick();
    void cbxSharpSignInClick();
    void btnRotationFolderClick();
    void btnOKClick();

protected:
    TFormDescription Description() override;

private:
    // What became of a stored change, when it was not stored.
    void Tell(const RegistryWrite& write);
    void TellNotStored();
    bool toldNotStored_ = false;
};

extern TFrmSettings* FrmSettings;
