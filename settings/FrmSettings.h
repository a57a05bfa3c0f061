// The look of the settings dialog, TFrmSettings.
#pragma once

#include "settings/uFrmSettings.h"

// Describes the dialog as data: each entry ties a name, kind, place and click handler to a member
// of the form passed in. The entries hold pointers into f, so f has to outlive any use of the
// description.
inline TFormDescription FrmSettingsDescription(TFrmSettings& f) {
    using K = TControlKind;
    // btnOK names Panel1 as its parent, so its tab order 0 does not clash with the panel's own 0.
    // Designated initializers must keep the order in which the fields are declared.
    return {
        .className = L"TFrmSettings",
        .caption = L"Settings",
        .clientWidth = 476,
        .clientHeight = 301,
        .color = RGB(252, 252, 252),
        .position = TPosition::ScreenCenter,
        .controls = {
            {.name = L"cbxNotifyOnNewVersion", .kind = K::CheckBox, .control = &f.cbxNotifyOnNewVersion,
             .bounds = {24, 32, 409, 17}, .text = L"Notify me when a new version is available", .tabOrder = 1,
             .checked = true, .onClick = Event(&TFrmSettings::cbxNotifyOnNewVersionClick)},
            {.name = L"Panel1", .kind = K::Panel, .control = &f.Panel1, .bounds = {0, 0, 0, 57},
             .align = TAlign::Bottom, .color = RGB(238, 238, 238), .tabOrder = 0},
            {.name = L"Bevel2", .kind = K::Bevel, .control = &f.Bevel2, .bounds = {0, 0, 0, 2},
             .align = TAlign::Bottom},
            {.name = L"btnOK", .kind = K::Button, .control = &f.btnOK, .parent = &f.Panel1,
             .bounds = {24, 16, 97, 25}, .text = L"OK", .tabOrder = 0, .onClick = Event(&TFrmSettings::btnOKClick)},
        },
    };
}
