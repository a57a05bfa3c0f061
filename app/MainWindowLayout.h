// The look of the main window, TForm1.
#pragma once

#include "app/MainWindow.h"
#include "resources/resource.h"

// Builds the description of the main window as one value: its caption, size, controls, menu and
// the control that starts active. Each entry in the control list pairs a name and kind with the
// address of a member of the form passed in, so that form must outlive any use of the result.
// TForm1::Description returns this value for its own object, and handlers are named as TForm1
// methods wrapped in Event, which is how clicks and edits come back to the form. Nothing is
// created or shown here. Texts that depend on the machine or on the logon state are left out, and
// the form fills them in while it runs; Label4, for example, gets the screen size in FormCreate.
inline TFormDescription Form1Description(TForm1& f) {
    using K = TControlKind;
    // Designated initializers must follow the order in which the fields are declared, in the
    // nested entries too, so a new field goes in its declared place. Bounds are left, top, width
    // and height: the file box spans 24 to 464, the browse button 470 to 545 and Apply 550 to 671,
    // and the desktop link, progress bar and reasons end at 671 too, so widening one breaks that
    // shared edge. The picture and the reasons both end at 285, above the 62 pixels that the
    // bottom panel and bevel take from 352. Tab order starts again at 0 inside Panel2, whose own
    // place among the form's controls is 6.
    return {
        .className = L"TForm1",
        .caption = L"Brisvane v1.0",
        .clientWidth = 694,
        .clientHeight = 352,
        .color = clWhite,
        .position = TPosition::DesktopCenter,
        .controls = {
            {.name = L"Panel1", .kind = K::Panel, .control = &f.Panel1, .bounds = {0, 0, 0, 73},
             .align = TAlign::Top, .color = RGB(35, 133, 199), .tabOrder = 0},
            {.name = L"Image1", .kind = K::Image, .control = &f.Image1, .parent = &f.Panel1,
             .bounds = {24, 12, 51, 48}, .picture = {TPictureKind::Icon, IDI_MAINICON}},
            {.name = L"Label1", .kind = K::Label, .control = &f.Label1, .parent = &f.Panel1, .bounds = {93, 11},
             .text = L"Brisvane", .font = {.height = -19, .color = clWhite}},
            {.name = L"Label2", .kind = K::Label, .control = &f.Label2, .parent = &f.Panel1, .bounds = {93, 40},
             .text = L"Change Windows 7 logon background image", .font = {.height = -12, .color = clWhite}},
            {.name = L"imgFacebookLike", .kind = K::Image, .control = &f.imgFacebookLike, .parent = &f.Panel1,
             .bounds = {582, 24, 61, 24}, .hint = L"Follow us on Facebook", .handCursor = true,
             .picture = {TPictureKind::Png, IDB_FACEBOOKLIKE}, .onClick = Event(&TForm1::imgFacebookLikeClick)},
            {.name = L"Label5", .kind = K::Label, .control = &f.Label5, .bounds = {24, 112},
             .text = L"Select custom wallpaper image file:", .font = {.bold = true}},
            // Above the file box, and before it in the tab order: Shift+Tab from the box reaches it.
            {.name = L"lnkDesktopPicture", .kind = K::Link, .control = &f.lnkDesktopPicture,
             .bounds = {470, 112, 201, 17}, .text = L"<a>Use the desktop picture</a>", .tabOrder = 1,
             .onClick = Event(&TForm1::lnkDesktopPictureClick)},
            {.name = L"Edit2", .kind = K::Edit, .control = &f.Edit2, .bounds = {24, 136, 440, 23}, .tabOrder = 2,
             .onChange = Event(&TForm1::Edit2Change)},
            {.name = L"Button4", .kind = K::Button, .control = &f.Button4, .bounds = {470, 135, 75, 25},
             .text = L"...", .tabOrder = 3, .onClick = Event(&TForm1::Button4Click)},
            {.name = L"Button5", .kind = K::Button, .control = &f.Button5, .bounds = {550, 135, 121, 25},
             .text = L"Apply", .font = {.bold = true}, .tabOrder = 4, .isDefault = true,
             .onClick = Event(&TForm1::Button5Click)},
            {.name = L"Label4", .kind = K::Label, .control = &f.Label4, .bounds = {24, 172},
             .font = {.color = RGB(217, 0, 0)}},
            // In the hint's place while an install runs: what it does, for how long, and a moving bar.
            {.name = L"lblProgress", .kind = K::Label, .control = &f.lblProgress, .bounds = {24, 172},
             .visible = false},
            {.name = L"pbProgress", .kind = K::Progress, .control = &f.pbProgress, .bounds = {470, 173, 201, 12},
             .visible = false},
            // The band below the hint: the installed picture or the preview, the state and the reasons.
            {.name = L"imgLogonBackground", .kind = K::Image, .control = &f.imgLogonBackground,
             .bounds = {23, 193, 162, 92}},
            {.name = L"lblLogonStatus", .kind = K::Label, .control = &f.lblLogonStatus, .bounds = {196, 194}},
            // Reached with Tab after Apply. Placed below the status, as tall as its reasons.
            {.name = L"lnkLogonReasons", .kind = K::Link, .control = &f.lnkLogonReasons, .bounds = {196, 212, 475, 73},
             .tabOrder = 5, .onClick = Event(&TForm1::lnkLogonReasonsClick)},
            {.name = L"Panel2", .kind = K::Panel, .control = &f.Panel2, .bounds = {0, 0, 0, 60},
             .align = TAlign::Bottom, .color = clBtnFace, .tabOrder = 6},
            {.name = L"Bevel1", .kind = K::Bevel, .control = &f.Bevel1, .bounds = {0, 0, 0, 2},
             .align = TAlign::Bottom},
            {.name = L"Button1", .kind = K::Button, .control = &f.Button1, .parent = &f.Panel2,
             .bounds = {151, 16, 193, 25}, .text = L"Restore Original Image", .tabOrder = 0,
             .onClick = Event(&TForm1::Button1Click)},
            {.name = L"Button2", .kind = K::Button, .control = &f.Button2, .parent = &f.Panel2,
             .bounds = {24, 16, 121, 25}, .text = L"Exit", .tabOrder = 1, .onClick = Event(&TForm1::Button2Click)},
            // A link, so that the keyboard reaches it too.
            {.name = L"Label3", .kind = K::Link, .control = &f.Label3, .parent = &f.Panel2, .bounds = {532, 22},
             .text = L"<a>Visit us at www.quillmoth.com</a>", .tabOrder = 2, .onClick = Event(&TForm1::Label3Click)},
        },
        .menu = {
            {.name = L"File1", .caption = L"File"},
            {.name = L"Exit1", .caption = L"Exit", .id = IDM_EXIT1, .onClick = Event(&TForm1::Exit1Click)},
            {.name = L"Settings1", .caption = L"Settings"},
            {.name = L"Configure1", .caption = L"Configure", .id = IDM_CONFIGURE1,
             .onClick = Event(&TForm1::Configure1Click)},
            {.name = L"Help1", .caption = L"Help"},
            {.name = L"CheckforUpdates1", .caption = L"Check for Updates", .id = IDM_CHECKFORUPDATES1,
             .onClick = Event(&TForm1::CheckforUpdates1Click)},
            {.name = L"Homepage1", .caption = L"Homepage", .id = IDM_HOMEPAGE1,
             .onClick = Event(&TForm1::Homepage1Click)},
        },
        .activeControl = &f.Edit2,
    };
}
