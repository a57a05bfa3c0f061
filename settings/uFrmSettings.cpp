#include "settings/uFrmSettings.h"

#include "common/uRegistryFunctions.h"
#include "resources/FrmSettings.h"

const std::wstring SettingsKey = L"\\Software\\Quillmoth\\Brisvane\\";

TFrmSettings* FrmSettings = nullptr;

TFormDescription TFrmSettings::Description() { return FrmSettingsDescription(*this); }

void TFrmSettings::FormCreate() {
    // Absent means on, as the box is designed. Setting the box counts as a click, so a stored 0
    // unchecks it and is written back; a nonzero value changes nothing.
    if (RegValueExists(HKEY_LOCAL_MACHINE, SettingsKey, L"cbxNotifyOnNewVersion"))
        cbxNotifyOnNewVersion.SetChecked(RegReadBool(HKEY_LOCAL_MACHINE, SettingsKey, L"cbxNotifyOnNewVersion"));
}

void TFrmSettings::cbxNotifyOnNewVersionClick() {
    RegWriteBool(HKEY_LOCAL_MACHINE, SettingsKey, L"cbxNotifyOnNewVersion", cbxNotifyOnNewVersion.Checked());
}

void TFrmSettings::btnOKClick() { Close(); }
