// The look of the main window. A row's name is what an error about its control tells; the two pictures,
// whose errors a damaged program file shows, keep the names those errors have always told.
#pragma once

#include "app/MainWindow.h"
#include "resources/resource.h"

inline TFormDescription MainWindowDescription(MainWindow& f) {
    using K = TControlKind;
    return {
        .className = kMainWindowClass,
        .caption = L"Brisvane v1.0",
        .clientWidth = 694,
        .clientHeight = 352,
        .color = clWhite,
        .position = TPosition::DesktopCenter,
        .controls = {
            {.name = L"headingPanel", .kind = K::Panel, .control = &f.headingPanel, .bounds = {0, 0, 0, 73},
             .align = TAlign::Top, .color = RGB(35, 133, 199), .tabOrder = 0},
            {.name = L"Image1", .kind = K::Image, .control = &f.iconImage, .parent = &f.headingPanel,
             .bounds = {24, 12, 51, 48}, .picture = {TPictureKind::Icon, IDI_MAINICON}},
            {.name = L"titleLabel", .kind = K::Label, .control = &f.titleLabel, .parent = &f.headingPanel,
             .bounds = {93, 11},
             .text = L"Brisvane", .font = {.height = -19, .color = clWhite}},
            {.name = L"bannerLabel", .kind = K::Label, .control = &f.bannerLabel, .parent = &f.headingPanel,
             .bounds = {93, 40},
             .text = L"Change Windows 7 logon background image", .font = {.height = -12, .color = clWhite}},
            {.name = L"imgFacebookLike", .kind = K::Image, .control = &f.badgeImage, .parent = &f.headingPanel,
             .bounds = {582, 24, 61, 24}, .hint = L"Follow us on Facebook", .handCursor = true,
             .picture = {TPictureKind::Png, IDB_FACEBOOKLIKE}, .onClick = Event(&MainWindow::OnBadgeClick)},
            {.name = L"fileLabel", .kind = K::Label, .control = &f.fileLabel, .bounds = {24, 112},
             .text = L"Select custom wallpaper image file:", .font = {.bold = true}},
            // Above the file box, and before it in the tab order: Shift+Tab from the box reaches it.
            {.name = L"desktopPictureLink", .kind = K::Link, .control = &f.desktopPictureLink,
             .bounds = {470, 112, 201, 17}, .text = L"<a>Use the desktop picture</a>", .tabOrder = 1,
             .onClick = Event(&MainWindow::OnDesktopPictureClick)},
            {.name = L"fileBox", .kind = K::Edit, .control = &f.fileBox, .bounds = {24, 136, 440, 23}, .tabOrder = 2,
             .onChange = Event(&MainWindow::OnFileBoxChange)},
            {.name = L"browseButton", .kind = K::Button, .control = &f.browseButton, .bounds = {470, 135, 75, 25},
             .text = L"...", .tabOrder = 3, .onClick = Event(&MainWindow::OnBrowseClick)},
            {.name = L"applyButton", .kind = K::Button, .control = &f.applyButton, .bounds = {550, 135, 121, 25},
             .text = L"Apply", .font = {.bold = true}, .tabOrder = 4, .isDefault = true,
             .onClick = Event(&MainWindow::OnApplyClick)},
            {.name = L"hintLabel", .kind = K::Label, .control = &f.hintLabel, .bounds = {24, 172},
             .font = {.color = RGB(217, 0, 0)}},
            // In the hint's place while Group Policy sets the picture.
            {.name = L"policyLabel", .kind = K::Label, .control = &f.policyLabel, .bounds = {24, 172},
             .text = L"Apply and Restore are off: your organisation sets the logon picture by Group Policy.",
             .font = {.color = RGB(96, 96, 96)}, .visible = false},
            // In the hint's place while an install runs: what it does, for how long, and a moving bar.
            {.name = L"progressLabel", .kind = K::Label, .control = &f.progressLabel, .bounds = {24, 172},
             .visible = false},
            {.name = L"progressBar", .kind = K::Progress, .control = &f.progressBar, .bounds = {470, 173, 201, 12},
             .visible = false},
            // The band below the hint: the installed picture or the preview, the state and the reasons.
            {.name = L"logonPicture", .kind = K::Image, .control = &f.logonPicture, .bounds = {23, 193, 162, 92}},
            {.name = L"logonStatusLabel", .kind = K::Label, .control = &f.logonStatusLabel,
             .bounds = {196, 194}},
            // Reached with Tab after Apply. Placed below the status, as tall as its reasons.
            {.name = L"logonReasonsLink", .kind = K::Link, .control = &f.logonReasonsLink,
             .bounds = {196, 212, 475, 73},
             .tabOrder = 5, .onClick = Event(&MainWindow::OnLogonReasonsClick)},
            {.name = L"bottomPanel", .kind = K::Panel, .control = &f.bottomPanel, .bounds = {0, 0, 0, 60},
             .align = TAlign::Bottom, .color = clBtnFace, .tabOrder = 6},
            {.name = L"bottomBevel", .kind = K::Bevel, .control = &f.bottomBevel, .bounds = {0, 0, 0, 2},
             .align = TAlign::Bottom},
            {.name = L"restoreButton", .kind = K::Button, .control = &f.restoreButton, .parent = &f.bottomPanel,
             .bounds = {151, 16, 193, 25}, .text = L"Restore Original Image", .tabOrder = 0,
             .onClick = Event(&MainWindow::OnRestoreClick)},
            {.name = L"exitButton", .kind = K::Button, .control = &f.exitButton, .parent = &f.bottomPanel,
             .bounds = {24, 16, 121, 25}, .text = L"Exit", .tabOrder = 1, .onClick = Event(&MainWindow::OnExitClick)},
            // A link, so that the keyboard reaches it too.
            {.name = L"homepageLink", .kind = K::Link, .control = &f.homepageLink, .parent = &f.bottomPanel,
             .bounds = {532, 22}, .text = L"<a>Visit us at www.quillmoth.com</a>", .tabOrder = 2,
             .onClick = Event(&MainWindow::OnHomepageClick)},
        },
        .menu = {
            {.name = L"fileMenu", .caption = L"File"},
            {.name = L"exitItem", .caption = L"Exit", .id = IDM_EXIT, .onClick = Event(&MainWindow::OnExitClick)},
            {.name = L"settingsMenu", .caption = L"Settings"},
            {.name = L"configureItem", .caption = L"Configure", .id = IDM_CONFIGURE,
             .onClick = Event(&MainWindow::OnConfigureClick)},
            {.name = L"helpMenu", .caption = L"Help"},
            {.name = L"checkForUpdatesItem", .caption = L"Check for Updates", .id = IDM_CHECK_FOR_UPDATES,
             .onClick = Event(&MainWindow::OnCheckForUpdates)},
            {.name = L"homepageItem", .caption = L"Homepage", .id = IDM_HOMEPAGE,
             .onClick = Event(&MainWindow::OnHomepageClick)},
        },
        .activeControl = &f.fileBox,
    };
}
