#include "settings/SettingsWindow.h"

#include "background/Rotation.h"
#include "background/TaskProgram.h"
#include "common/Files.h"
#include "common/Text.h"
#include "common/WindowsVersion.h"
#include "settings/Preferences.h"
#include "settings/SettingsWindowLayout.h"
#include "ui/Application.h"

#include <shlobj.h>

SettingsWindow* SettingsDialog = nullptr;

TFormDescription SettingsWindow::Description() { return SettingsWindowDescription(*this); }

void SettingsWindow::FormCreate() {
    const TPreferences::Loaded loaded = Preferences.Load();
    // The box shows what was loaded: that is no click, and stores nothing again.
    notifyBox.SetChecked(Preferences.NotifyOnNewVersion(), false);
    const Placement placement = Preferences.PicturePlacement();
    (placement == Placement::Fill  ? fillChoice
     : placement == Placement::Fit ? fitChoice
                                   : stretchChoice)
        .SetChecked(true, false);
    allShapesBox.SetChecked(Preferences.PicturesForAllShapes(), false);
    sharpSignInBox.SetChecked(Preferences.SharpSignIn(), false);
    // The lock screen has no pictures for other shapes; its sign-in screen blurs from Windows 10 1903.
    const WindowsVersion version = TrueWindowsVersion();
    if (TargetOf(version) == LogonTarget::LockScreen) {
        allShapesBox.SetVisible(false);
        allShapesLabel.SetVisible(false);
        sharpSignInBox.SetVisible(BlursTheSignInPicture(version));
    }
    if (!loaded.error.empty())
        ShowUserMessage(Fail(loaded.error, Outcome::RegistryError));
    else if (!loaded.stored)
        TellNotStored();
}

// The rotation as it stands, each time the dialog opens: what was typed and then left with Esc or the
// close box took no effect, and is not offered again as if it had.
void SettingsWindow::FormShow() {
    const RotationRecord rotation = ReadRotation();
    rotationFolderBox.SetText(rotation.folder);
    (rotation.order == RotationOrder::Shuffled ? shuffledChoice : byNameChoice).SetChecked(true, false);
    // The task runs as SYSTEM, so never the program where it was unpacked: a copy only administrators change.
    taskProgramLabel.SetText(L"The task runs " +
                             (rotation.program.empty() ? InstalledTaskProgram() : rotation.program) + L".");
}

void SettingsWindow::OnNotifyClick() { Tell(Preferences.SetNotifyOnNewVersion(notifyBox.Checked())); }

void SettingsWindow::OnPlacementClick() {
    const Placement placement = fillChoice.Checked()  ? Placement::Fill
                                : fitChoice.Checked() ? Placement::Fit
                                                      : Placement::Stretch;
    if (placement != Preferences.PicturePlacement())
        Tell(Preferences.SetPicturePlacement(placement));
}

void SettingsWindow::OnAllShapesClick() {
    Tell(Preferences.SetPicturesForAllShapes(allShapesBox.Checked()));
}

void SettingsWindow::OnSharpSignInClick() { Tell(Preferences.SetSharpSignIn(sharpSignInBox.Checked())); }

void SettingsWindow::Tell(const RegistryWrite& write) {
    if (write.status == WriteStatus::NoKey)
        TellNotStored();
    else if (write.status == WriteStatus::Refused)
        ShowUserMessage(RefusedWrite(write.valueName));
}

void SettingsWindow::TellNotStored() {
    // Once a run is enough: the box still works for this run, and the cause does not go away.
    if (toldNotStored_)
        return;
    toldNotStored_ = true;
    const std::wstring key = L"HKEY_LOCAL_MACHINE\\" + SettingsKey;
    ShowUserMessage(Warn(L"The setting could not be saved: the registry key " + key +
                         L" can be neither opened nor created. It applies until Brisvane is closed."));
}

void SettingsWindow::OnBrowseFolderClick() {
    TOpenDialog dialog;
    dialog.PickFolder = true;
    dialog.Title = L"Select the folder of pictures...";
    dialog.InitialDir = Trim(rotationFolderBox.Text());
    if (dialog.InitialDir.empty())
        dialog.InitialDir = GetSpecialFolderPath(CSIDL_MYPICTURES);
    if (dialog.Execute())
        rotationFolderBox.SetText(dialog.FileName);
}

// The rotation changes with OK: the task is made, changed or removed, and what became of it told. A
// failure keeps the dialog open.
void SettingsWindow::OnOkClick() {
    const std::wstring folder = RotationFolderFromText(rotationFolderBox.Text());
    const RotationOrder order = shuffledChoice.Checked() ? RotationOrder::Shuffled : RotationOrder::ByName;
    const RotationRecord was = ReadRotation();
    UserMessage changed = Inform(L"");
    // The task runs the installed copy, brought up to this program's.
    const TaskProgram program = folder.empty() ? TaskProgram{} : InstallTaskProgram(GetProgramFolder());
    if (folder.empty() && !was.folder.empty())
        changed = StopRotation();
    else if (program.fault)
        changed = *program.fault;
    else if (!folder.empty() && (::CompareStringOrdinal(folder.c_str(), -1, was.folder.c_str(), -1, TRUE) != CSTR_EQUAL ||
                                 order != was.order))
        changed = StartRotation(folder, order, program.path);
    else if (!folder.empty())
        changed = RenewRotationTask(program.path);
    if (!changed.text.empty())
        ShowUserMessage(changed);
    if (changed.outcome == Outcome::Done)
        Close();
}
