#include "settings/SettingsWindow.h"

#include "settings/SettingsWindowLayout.h"
#include "settings/Preferences.h"
#include "ui/Application.h"

TFrmSettings* FrmSettings = nullptr;

TFormDescription TFrmSettings::Description() { return FrmSettingsDescription(*this); }

void TFrmSettings::FormCreate() {
    const bool stored = Preferences.Load();
    // The box shows what was loaded: that is no click, and stores nothing again.
    cbxNotifyOnNewVersion.SetChecked(Preferences.NotifyOnNewVersion(), false);
    const Placement placement = Preferences.PicturePlacement();
    (placement == Placement::Fill ? rbFill : placement == Placement::Fit ? rbFit : rbStretch).SetChecked(true, false);
    cbxAllShapes.SetChecked(Preferences.PicturesForAllShapes(), false);
    if (!stored)
        TellNotStored();
}

void TFrmSettings::cbxNotifyOnNewVersionClick() {
    if (!Preferences.SetNotifyOnNewVersion(cbxNotifyOnNewVersion.Checked()))
        TellNotStored();
}

void TFrmSettings::rbPlacementClick() {
    const Placement placement = rbFill.Checked() ? Placement::Fill : rbFit.Checked() ? Placement::Fit : Placement::Stretch;
    if (placement != Preferences.PicturePlacement() && !Preferences.SetPicturePlacement(placement))
        TellNotStored();
}

void TFrmSettings::cbxAllShapesClick() {
    if (!Preferences.SetPicturesForAllShapes(cbxAllShapes.Checked()))
        TellNotStored();
}

void TFrmSettings::TellNotStored() {
    // Once a run is enough: the box still works for this run, and the cause does not go away.
    if (toldNotStored_)
        return;
    toldNotStored_ = true;
    const std::wstring key = L"HKEY_LOCAL_MACHINE" + SettingsKey.substr(0, SettingsKey.size() - 1);
    ShowUserMessage(Warn(L"The setting could not be saved: the registry key " + key +
                         L" can be neither opened nor created. It applies until Brisvane is closed."));
}

void TFrmSettings::btnOKClick() { Close(); }
