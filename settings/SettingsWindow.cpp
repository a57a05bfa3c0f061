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
    const UserMessage loaded = Preferences.Load();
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
    Tell(loaded);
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

void SettingsWindow::Tell(const UserMessage& message) {
    if (message.text.empty())
        return;
    // Once a run is enough for a choice not stored: the box still works for this run, and the cause does
    // not go away.
    if (!Stops(message)) {
        if (toldNotStored_)
            return;
        toldNotStored_ = true;
    }
    ShowUserMessage(message);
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
    else if (Stops(program.fault))
        changed = program.fault;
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
