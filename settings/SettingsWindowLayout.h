// The look of the settings dialog. A row's name is what an error about its control tells.
#pragma once

#include "background/Policy.h"
#include "common/Language.h"
#include "resources/Texts.h"
#include "settings/SettingsWindow.h"

// Describes the settings dialog as data: its window class, caption, client size and colour, and a
// list of controls, each tied by address to a member of `f`. Nothing in `f` is changed here, but
// the description points into it, so the form has to outlive every use of the pointers. Clicks and
// changes lead to the window's own methods through the event entries. The reasons for a policy,
// the sharp sign-in box and the language note start hidden, and the task's line starts without
// text, so this is the look before the window's code has adapted it to the machine and the stored
// choices.
inline TFormDescription SettingsWindowDescription(SettingsWindow& f) {
    using K = TControlKind;
    // Bounds are left, top, width, height; most labels give only the first two. The designated
    // initializers must follow the order in which the members are declared, or this does not
    // compile. The sharp sign-in box has the bounds and tab order of the every-shape box, and its
    // reason lies where that box's note does, so only one of the two sets may show at a time.
    // Radio buttons of one group share a tab order: 2 for the placement, 6 for the rotation. The
    // OK button's bounds count from its panel: 16 above, 25 high and 16 below make the panel's 57.
    return {
        .className = kSettingsWindowClass,
        .caption = Text(IDS_SETTINGS_CAPTION),
        .clientWidth = 476,
        .clientHeight = 448,
        .color = RGB(252, 252, 252),
        .position = TPosition::ScreenCenter,
        .controls = {
            {.name = L"notifyBox", .kind = K::CheckBox, .control = &f.notifyBox, .bounds = {24, 32, 409, 17},
             .text = Text(IDS_SETTINGS_NOTIFY), .tabOrder = 1,
             .checked = true, .onClick = Event(&SettingsWindow::OnNotifyClick)},
            // Below each group a policy may set, shown while it does.
            {.name = L"notifyReasonLabel", .kind = K::Label, .control = &f.notifyReasonLabel, .bounds = {40, 52},
             .text = SetByPolicyReason, .font = {.color = RGB(96, 96, 96)}, .visible = false},
            // How the logon picture is made.
            {.name = L"placementLabel", .kind = K::Label, .control = &f.placementLabel, .bounds = {24, 70},
             .text = Text(IDS_SETTINGS_PLACEMENT)},
            {.name = L"stretchChoice", .kind = K::Radio, .control = &f.stretchChoice,
             .bounds = {40, 92, 409, 17},
             .text = Text(IDS_SETTINGS_STRETCH), .tabOrder = 2,
             .onClick = Event(&SettingsWindow::OnPlacementClick)},
            {.name = L"fillChoice", .kind = K::Radio, .control = &f.fillChoice, .bounds = {40, 114, 409, 17},
             .text = Text(IDS_SETTINGS_FILL), .tabOrder = 2,
             .onClick = Event(&SettingsWindow::OnPlacementClick)},
            {.name = L"fitChoice", .kind = K::Radio, .control = &f.fitChoice, .bounds = {40, 136, 409, 17},
             .text = Text(IDS_SETTINGS_FIT), .tabOrder = 2,
             .onClick = Event(&SettingsWindow::OnPlacementClick)},
            {.name = L"allShapesBox", .kind = K::CheckBox, .control = &f.allShapesBox,
             .bounds = {24, 170, 425, 17},
             .text = Text(IDS_SETTINGS_ALL_SHAPES), .tabOrder = 3,
             .onClick = Event(&SettingsWindow::OnAllShapesClick)},
            {.name = L"allShapesLabel", .kind = K::Label, .control = &f.allShapesLabel, .bounds = {40, 190},
             .text = Text(IDS_SETTINGS_ALL_SHAPES_NOTE),
             .font = {.color = RGB(96, 96, 96)}},
            // Below the placement's buttons; a row after them would end their group before the next box.
            {.name = L"placementReasonLabel", .kind = K::Label, .control = &f.placementReasonLabel,
             .bounds = {40, 155}, .text = SetByPolicyReason, .font = {.color = RGB(96, 96, 96)}, .visible = false},
            {.name = L"allShapesReasonLabel", .kind = K::Label, .control = &f.allShapesReasonLabel,
             .bounds = {40, 206}, .text = SetByPolicyReason, .font = {.color = RGB(96, 96, 96)}, .visible = false},
            {.name = L"sharpSignInBox", .kind = K::CheckBox, .control = &f.sharpSignInBox,
             .bounds = {24, 170, 425, 17}, .text = Text(IDS_SETTINGS_SHARP_SIGN_IN),
             .tabOrder = 3, .visible = false, .onClick = Event(&SettingsWindow::OnSharpSignInClick)},
            {.name = L"sharpSignInReasonLabel", .kind = K::Label, .control = &f.sharpSignInReasonLabel,
             .bounds = {40, 190}, .text = SetByPolicyReason, .font = {.color = RGB(96, 96, 96)}, .visible = false},
            // A new picture at each sign-in.
            {.name = L"rotationLabel", .kind = K::Label, .control = &f.rotationLabel, .bounds = {24, 226},
             .text = Text(IDS_SETTINGS_ROTATION)},
            {.name = L"rotationFolderBox", .kind = K::Edit, .control = &f.rotationFolderBox,
             .bounds = {24, 248, 344, 23}, .tabOrder = 4},
            {.name = L"browseFolderButton", .kind = K::Button, .control = &f.browseFolderButton,
             .bounds = {374, 247, 75, 25}, .text = L"...", .tabOrder = 5,
             .onClick = Event(&SettingsWindow::OnBrowseFolderClick)},
            {.name = L"byNameChoice", .kind = K::Radio, .control = &f.byNameChoice,
             .bounds = {40, 282, 409, 17},
             .text = Text(IDS_SETTINGS_BY_NAME), .tabOrder = 6},
            {.name = L"shuffledChoice", .kind = K::Radio, .control = &f.shuffledChoice,
             .bounds = {40, 304, 409, 17},
             .text = Text(IDS_SETTINGS_SHUFFLED), .tabOrder = 6},
            {.name = L"taskProgramLabel", .kind = K::Label, .control = &f.taskProgramLabel,
             .bounds = {24, 330},
             .font = {.color = RGB(96, 96, 96)}},
            // Moved below the task's line, whose path may take more than one.
            {.name = L"rotationReasonLabel", .kind = K::Label, .control = &f.rotationReasonLabel,
             .bounds = {24, 348}, .text = SetByPolicyReason, .font = {.color = RGB(96, 96, 96)}, .visible = false},
            // The language, below what the rotation shows; it takes effect at the next start.
            {.name = L"languageLabel", .kind = K::Label, .control = &f.languageLabel, .bounds = {24, 359},
             .text = Text(IDS_SETTINGS_LANGUAGE)},
            {.name = L"languageBox", .kind = K::ComboBox, .control = &f.languageBox, .bounds = {104, 355, 300, 260},
             .tabOrder = 7, .onChange = Event(&SettingsWindow::OnLanguageChange)},
            {.name = L"languageNoteLabel", .kind = K::Label, .control = &f.languageNoteLabel, .bounds = {104, 382},
             .text = Text(IDS_SETTINGS_LANGUAGE_NEXT_START), .font = {.color = RGB(96, 96, 96)}, .visible = false},
            {.name = L"bottomPanel", .kind = K::Panel, .control = &f.bottomPanel, .bounds = {0, 0, 0, 57},
             .align = TAlign::Bottom, .color = RGB(238, 238, 238), .tabOrder = 0},
            {.name = L"bottomBevel", .kind = K::Bevel, .control = &f.bottomBevel, .bounds = {0, 0, 0, 2},
             .align = TAlign::Bottom},
            {.name = L"okButton", .kind = K::Button, .control = &f.okButton, .parent = &f.bottomPanel,
             .bounds = {24, 16, 97, 25}, .text = Text(IDS_SETTINGS_OK), .tabOrder = 0,
             .onClick = Event(&SettingsWindow::OnOkClick)},
        },
    };
}
