// The look of the settings dialog, TFrmSettings.
#pragma once

#include "settings/SettingsWindow.h"

// Lays out the settings dialog as a table that binds each control to its member in f and, where a
// click acts at once, to its handler. The notification, placement and picture boxes store their
// choice on click. The rotation's edit field and radio buttons have no handler here, because
// btnOKClick reads them when the dialog is confirmed. FormCreate and FormShow later fill in the
// states and texts that depend on stored settings or the Windows version. The entries point into
// f, which must outlive their use.
inline TFormDescription FrmSettingsDescription(TFrmSettings& f) {
    using K = TControlKind;
    // cbxAllShapes and cbxSharpSignIn share the same bounds and tab order, so at most one should
    // be visible; the second starts hidden and FormCreate switches them for the lock screen. The
    // radio buttons of one choice share a tab order, 2 for placement and 6 for rotation.
    // lblTaskProgram has no text until FormShow sets it. The folder row ends at 374 + 75 = 449,
    // the same right edge as the boxes at 24 + 425. The bottom panel and bevel take 57 + 2 of the
    // 407 height, leaving 348, so the label at 330 has 18 for its line.
    return {
        .className = L"TFrmSettings",
        .caption = L"Settings",
        .clientWidth = 476,
        .clientHeight = 407,
        .color = RGB(252, 252, 252),
        .position = TPosition::ScreenCenter,
        .controls = {
            {.name = L"cbxNotifyOnNewVersion", .kind = K::CheckBox, .control = &f.cbxNotifyOnNewVersion,
             .bounds = {24, 32, 409, 17}, .text = L"Notify me when a new version is available", .tabOrder = 1,
             .checked = true, .onClick = Event(&TFrmSettings::cbxNotifyOnNewVersionClick)},
            // How the logon picture is made.
            {.name = L"lblPlacement", .kind = K::Label, .control = &f.lblPlacement, .bounds = {24, 70},
             .text = L"When the picture and the screen differ in shape:"},
            {.name = L"rbStretch", .kind = K::Radio, .control = &f.rbStretch, .bounds = {40, 92, 409, 17},
             .text = L"Stretch the picture to the screen", .tabOrder = 2,
             .onClick = Event(&TFrmSettings::rbPlacementClick)},
            {.name = L"rbFill", .kind = K::Radio, .control = &f.rbFill, .bounds = {40, 114, 409, 17},
             .text = L"Fill the screen, cutting off what does not fit", .tabOrder = 2,
             .onClick = Event(&TFrmSettings::rbPlacementClick)},
            {.name = L"rbFit", .kind = K::Radio, .control = &f.rbFit, .bounds = {40, 136, 409, 17},
             .text = L"Show the whole picture, on bars in a colour of its edges", .tabOrder = 2,
             .onClick = Event(&TFrmSettings::rbPlacementClick)},
            {.name = L"cbxAllShapes", .kind = K::CheckBox, .control = &f.cbxAllShapes, .bounds = {24, 170, 425, 17},
             .text = L"Also make a picture for every other screen shape", .tabOrder = 3,
             .onClick = Event(&TFrmSettings::cbxAllShapesClick)},
            {.name = L"lblAllShapes", .kind = K::Label, .control = &f.lblAllShapes, .bounds = {40, 190},
             .text = L"For a docked laptop, a projector or another resolution.",
             .font = {.color = RGB(96, 96, 96)}},
            {.name = L"cbxSharpSignIn", .kind = K::CheckBox, .control = &f.cbxSharpSignIn,
             .bounds = {24, 170, 425, 17}, .text = L"Show the picture sharp on the sign-in screen (no blur)",
             .tabOrder = 3, .visible = false, .onClick = Event(&TFrmSettings::cbxSharpSignInClick)},
            // A new picture at each sign-in.
            {.name = L"lblRotation", .kind = K::Label, .control = &f.lblRotation, .bounds = {24, 226},
             .text = L"Change the picture at each sign-in, from this folder:"},
            {.name = L"edtRotationFolder", .kind = K::Edit, .control = &f.edtRotationFolder,
             .bounds = {24, 248, 344, 23}, .tabOrder = 4},
            {.name = L"btnRotationFolder", .kind = K::Button, .control = &f.btnRotationFolder,
             .bounds = {374, 247, 75, 25}, .text = L"...", .tabOrder = 5,
             .onClick = Event(&TFrmSettings::btnRotationFolderClick)},
            {.name = L"rbByName", .kind = K::Radio, .control = &f.rbByName, .bounds = {40, 282, 409, 17},
             .text = L"In the order of their names", .tabOrder = 6},
            {.name = L"rbShuffled", .kind = K::Radio, .control = &f.rbShuffled, .bounds = {40, 304, 409, 17},
             .text = L"Shuffled, each shown once before any is shown again", .tabOrder = 6},
            {.name = L"lblTaskProgram", .kind = K::Label, .control = &f.lblTaskProgram, .bounds = {24, 330},
             .font = {.color = RGB(96, 96, 96)}},
            {.name = L"Panel1", .kind = K::Panel, .control = &f.Panel1, .bounds = {0, 0, 0, 57},
             .align = TAlign::Bottom, .color = RGB(238, 238, 238), .tabOrder = 0},
            {.name = L"Bevel2", .kind = K::Bevel, .control = &f.Bevel2, .bounds = {0, 0, 0, 2},
             .align = TAlign::Bottom},
            {.name = L"btnOK", .kind = K::Button, .control = &f.btnOK, .parent = &f.Panel1,
             .bounds = {24, 16, 97, 25}, .text = L"OK", .tabOrder = 0, .onClick = Event(&TFrmSettings::btnOKClick)},
        },
    };
}
