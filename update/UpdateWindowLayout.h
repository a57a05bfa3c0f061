// The look of the update notice, TFrmUpdate.
#pragma once

#include "update/UpdateWindow.h"

// Builds the description from which the update notice's form is made, tying each listed control to
// its member in the given form and the two buttons to their click handlers. It holds pointers into
// that form, so it must not be used after the form is gone. The version in Label2's text is only a
// placeholder, since Tell sets the real sentence before showing the notice.
inline TFormDescription FrmUpdateDescription(TFrmUpdate& f) {
    using K = TControlKind;
    // Designated initializers must keep the order in which the struct declares its members, and a
    // member left out takes its default. The buttons name Panel1 as parent; at 25 high in its 65,
    // a top of 20 leaves 20 below.
    return {
        .className = L"TFrmUpdate",
        .caption = L"Brisvane",
        .clientWidth = 558,
        .clientHeight = 225,
        .color = clWhite,
        .position = TPosition::OwnerFormCenter,
        .controls = {
            {.name = L"Label2", .kind = K::Label, .control = &f.Label2, .bounds = {24, 32},
             .text = L"The new version v1.0.0.0 is available for download.", .font = {.bold = true}},
            {.name = L"Label3", .kind = K::Label, .control = &f.Label3, .bounds = {24, 58},
             .text = L"Would you like to visit the website to download it (recommended) ?"},
            {.name = L"Label4", .kind = K::Label, .control = &f.Label4, .bounds = {24, 84},
             .text = L"Make sure to close the application before install the new version.",
             .font = {.color = RGB(210, 105, 0)}},
            {.name = L"Panel1", .kind = K::Panel, .control = &f.Panel1, .bounds = {0, 0, 0, 65},
             .align = TAlign::Bottom, .color = RGB(239, 239, 239)},
            {.name = L"Bevel1", .kind = K::Bevel, .control = &f.Bevel1, .bounds = {0, 0, 0, 2},
             .align = TAlign::Bottom},
            {.name = L"btnYes", .kind = K::Button, .control = &f.btnYes, .parent = &f.Panel1,
             .bounds = {24, 20, 105, 25}, .text = L"Yes", .tabOrder = 0, .onClick = Event(&TFrmUpdate::btnYesClick)},
            {.name = L"btnNo", .kind = K::Button, .control = &f.btnNo, .parent = &f.Panel1,
             .bounds = {135, 20, 105, 25}, .text = L"No", .tabOrder = 1, .onClick = Event(&TFrmUpdate::btnNoClick)},
        },
    };
}
