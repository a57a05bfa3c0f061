#include "settings/SettingsWindow.h"

#include "background/Rotation.h"
#include "background/TaskProgram.h"
#include "common/Files.h"
#include "common/Language.h"
#include "common/Text.h"
#include "common/WindowsVersion.h"
#include "resources/Texts.h"
#include "settings/Preferences.h"
#include "settings/SettingsWindowLayout.h"
#include "ui/Application.h"
#include "ui/Dpi.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include <shlobj.h>

SettingsWindow* SettingsDialog = nullptr;

namespace {

// A control's place in its form's client area.
RECT PlaceInForm(HWND form, const TControl& control) {
    RECT r;
    ::GetWindowRect(control.Handle(), &r);
    ::MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void MoveTo(const TControl& control, int left, int top) {
    ::SetWindowPos(control.Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

TFormDescription SettingsWindow::Description() { return SettingsWindowDescription(*this); }

void SettingsWindow::FormCreate() {
    // The boxes show what was loaded each time the dialog opens (ShowChoices).
    const UserMessage loaded = Preferences.Load();
    // The lock screen has no pictures for other shapes; its sign-in screen blurs from Windows 10 1903.
    const WindowsVersion version = TrueWindowsVersion();
    if (TargetOf(version) == LogonTarget::LockScreen) {
        allShapesOffered_ = false;
        sharpSignInOffered_ = BlursTheSignInPicture(version);
        allShapesBox.SetVisible(false);
        allShapesLabel.SetVisible(false);
        sharpSignInBox.SetVisible(sharpSignInOffered_);
    }
    std::vector<std::wstring> languages{Text(IDS_LANGUAGE_OF_WINDOWS, {WindowsLanguage().name})};
    for (const Language& language : Languages())
        languages.emplace_back(language.name);
    languageBox.SetItems(languages);
    Tell(loaded);
}

// The rotation as it stands, each time the dialog opens: what was typed and then left with Esc or the
// close box took no effect, and is not offered again as if it had. The policies are read each time too:
// an administrator's gpupdate may have run since.
void SettingsWindow::FormShow() {
    const TForm::FitOnce fit(*this);
    const Policies policies = ReadPolicies();
    ShowChoices(policies);
    ShowRotation(policies);
    ShowLanguage();
}

// The boxes show what was loaded or clicked, or a policy's value: that is no click, and stores nothing.
void SettingsWindow::ShowChoices(const Policies& policies) {
    const PictureChoice choice = PolicyChoice(policies, Preferences.Choice());
    stretchChoice.SetChecked(choice.placement == Placement::Stretch, false);
    fillChoice.SetChecked(choice.placement == Placement::Fill, false);
    fitChoice.SetChecked(choice.placement == Placement::Fit, false);
    allShapesBox.SetChecked(choice.allShapes, false);
    sharpSignInBox.SetChecked(choice.sharpSignIn, false);
    notifyBox.SetChecked(policies.checkForUpdates.value_or(Preferences.NotifyOnNewVersion()), false);

    const bool placementSet = !policies.picture.empty();
    for (TControl* control : std::initializer_list<TControl*>{&stretchChoice, &fillChoice, &fitChoice})
        control->SetEnabled(!placementSet);
    placementReasonLabel.SetVisible(placementSet);
    allShapesBox.SetEnabled(!policies.allShapes);
    allShapesReasonLabel.SetVisible(allShapesOffered_ && policies.allShapes);
    sharpSignInBox.SetEnabled(!policies.sharpSignIn);
    sharpSignInReasonLabel.SetVisible(sharpSignInOffered_ && policies.sharpSignIn);
    notifyBox.SetEnabled(!policies.checkForUpdates);
    notifyReasonLabel.SetVisible(policies.checkForUpdates.has_value());
}

// While a policy sets the picture, the rotation is the organisation's: its folder when it names one.
void SettingsWindow::ShowRotation(const Policies& policies) {
    const RotationRecord rotation = ReadRotation();
    const bool byPolicy = policies.SetsPicture();
    rotationFolderBox.SetText(policies.SetsRotation() ? policies.rotationFolder : rotation.folder);
    const RotationOrder order = policies.SetsRotation() ? policies.rotationOrder : rotation.order;
    if (byPolicy)
        byNameChoice.SetChecked(order == RotationOrder::ByName, false);
    (order == RotationOrder::Shuffled ? shuffledChoice : byNameChoice).SetChecked(true, false);
    for (TControl* control :
         std::initializer_list<TControl*>{&rotationFolderBox, &browseFolderButton, &byNameChoice, &shuffledChoice})
        control->SetEnabled(!byPolicy);
    // The task runs as SYSTEM, so never the program where it was unpacked: a copy only administrators change.
    taskProgramLabel.SetText(
        Text(IDS_SETTINGS_TASK_PROGRAM, {rotation.program.empty() ? InstalledTaskProgram() : rotation.program}));
    const RECT task = PlaceInForm(Handle(), taskProgramLabel);
    MoveTo(rotationReasonLabel, task.left, task.bottom + Scaled(5));
    rotationReasonLabel.SetVisible(byPolicy);
    PlaceLanguage(byPolicy ? PlaceInForm(Handle(), rotationReasonLabel).bottom : task.bottom);
}

void SettingsWindow::PlaceLanguage(int above) {
    const int top = above + Scaled(12);
    const RECT label = PlaceInForm(Handle(), languageLabel);
    MoveTo(languageLabel, label.left, top + Scaled(4)); // centred on the list's line
    // A longer word for "Language:" moves the list to the right.
    const int left = std::max(Scaled(104), static_cast<int>(label.right) + Scaled(8));
    const bool moved = left != PlaceInForm(Handle(), languageNoteLabel).left;
    MoveTo(languageBox, left, top);
    MoveTo(languageNoteLabel, left, PlaceInForm(Handle(), languageBox).bottom + Scaled(6));
    if (moved)
        languageNoteLabel.SetText(languageNoteLabel.FullText()); // its lines fitted to the new room
}

void SettingsWindow::ShowLanguage() {
    const Language* stored = LanguageByTag(Preferences.LanguageTag());
    shownLanguage_ = stored ? static_cast<int>(stored - Languages().data()) + 1 : 0;
    languageBox.SetSelectedIndex(shownLanguage_);
    languageNoteLabel.SetVisible(false);
}

void SettingsWindow::OnLanguageChange() {
    languageNoteLabel.SetVisible(languageBox.SelectedIndex() != shownLanguage_);
    FitToContent();
}

// The first item follows Windows: no tag stored. A tag this version does not know stays until the user
// chooses another.
void SettingsWindow::StoreLanguage() {
    const int chosen = languageBox.SelectedIndex();
    if (chosen < 0 || chosen == shownLanguage_)
        return;
    shownLanguage_ = chosen;
    Tell(Preferences.SetLanguageTag(chosen == 0 ? std::wstring() : Languages()[chosen - 1].tag));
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
    dialog.Title = Text(IDS_SETTINGS_PICK_FOLDER);
    dialog.InitialDir = Trim(rotationFolderBox.Text());
    if (dialog.InitialDir.empty())
        dialog.InitialDir = GetSpecialFolderPath(CSIDL_MYPICTURES);
    if (dialog.Execute())
        rotationFolderBox.SetText(dialog.FileName);
}

// The language is stored and the rotation changes with OK: the task is made, changed or removed, and what
// became of it told. A failure keeps the dialog open.
void SettingsWindow::OnOkClick() {
    StoreLanguage();
    // The organisation's rotation is none of the dialog's to start or stop.
    if (ReadPolicies().SetsPicture())
        return Close();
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
