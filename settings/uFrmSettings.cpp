#include "settings/uFrmSettings.h"

#include "common/uRegistryFunctions.h"
#include "resources/FrmSettings.h"
#include "ui/Application.h"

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
    if (RegWriteBool(HKEY_LOCAL_MACHINE, SettingsKey, L"cbxNotifyOnNewVersion", cbxNotifyOnNewVersion.Checked()) ||
        toldNotStored_)
        return;
    // Once a run is enough: the box still works for this run, and the cause does not go away.
    toldNotStored_ = true;
    const std::wstring key = L"HKEY_LOCAL_MACHINE" + SettingsKey.substr(0, SettingsKey.size() - 1);
    ShowUserMessage(Warn(L"The setting could not be saved: the registry key " + key +
                         L" can be neither opened nor created. It applies until Brisvane is closed."));
}

void TFrmSettings::btnOKClick() { Close(); }
