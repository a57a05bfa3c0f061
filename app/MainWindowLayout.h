// The look of the main window. A row's name is what an error about its control tells; the two pictures,
// whose errors a damaged program file shows, keep the names those errors have always told.
#pragma once

#include "app/MainWindow.h"
#include "common/Language.h"
#include "resources/Texts.h"
#include "resources/resource.h"

inline TFormDescription MainWindowDescription(MainWindow& f) {
    using K = TControlKind;
    return {
        .className = kMainWindowClass,
        .caption = Text(IDS_MAIN_CAPTION),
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
             .text = Text(IDS_MAIN_BANNER_LOGON), .font = {.height = -12, .color = clWhite}},
            {.name = L"imgFacebookLike", .kind = K::Image, .control = &f.badgeImage, .parent = &f.headingPanel,
             .bounds = {582, 24, 61, 24}, .hint = Text(IDS_MAIN_BADGE_HINT), .handCursor = true,
             .picture = {TPictureKind::Png, IDB_FACEBOOKLIKE}, .onClick = Event(&MainWindow::OnBadgeClick)},
            {.name = L"fileLabel", .kind = K::Label, .control = &f.fileLabel, .bounds = {24, 112},
             .text = Text(IDS_MAIN_FILE_LABEL), .font = {.bold = true}},
            // Above the file box, and before it in the tab order: Shift+Tab from the box reaches it.
            {.name = L"desktopPictureLink", .kind = K::Link, .control = &f.desktopPictureLink,
             .bounds = {470, 112, 201, 17}, .text = Text(IDS_MAIN_DESKTOP_PICTURE_LINK), .tabOrder = 1,
             .onClick = Event(&MainWindow::OnDesktopPictureClick)},
            {.name = L"fileBox", .kind = K::Edit, .control = &f.fileBox, .bounds = {24, 136, 440, 23}, .tabOrder = 2,
             .onChange = Event(&MainWindow::OnFileBoxChange)},
            {.name = L"browseButton", .kind = K::Button, .control = &f.browseButton, .bounds = {470, 135, 75, 25},
             .text = L"...", .tabOrder = 3, .onClick = Event(&MainWindow::OnBrowseClick)},
            {.name = L"applyButton", .kind = K::Button, .control = &f.applyButton, .bounds = {550, 135, 121, 25},
             .text = Text(IDS_MAIN_APPLY), .font = {.bold = true}, .tabOrder = 4, .isDefault = true,
             .onClick = Event(&MainWindow::OnApplyClick)},
            {.name = L"hintLabel", .kind = K::Label, .control = &f.hintLabel, .bounds = {24, 172},
             .font = {.color = RGB(217, 0, 0)}},
            // In the hint's place while Group Policy sets the picture.
            {.name = L"policyLabel", .kind = K::Label, .control = &f.policyLabel, .bounds = {24, 172},
             .text = Text(IDS_MAIN_POLICY),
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
             .bounds = {151, 16, 193, 25}, .text = Text(IDS_MAIN_RESTORE), .tabOrder = 0,
             .onClick = Event(&MainWindow::OnRestoreClick)},
            {.name = L"exitButton", .kind = K::Button, .control = &f.exitButton, .parent = &f.bottomPanel,
             .bounds = {24, 16, 121, 25}, .text = Text(IDS_MAIN_EXIT), .tabOrder = 1,
             .onClick = Event(&MainWindow::OnExitClick)},
            // A link, so that the keyboard reaches it too.
            {.name = L"homepageLink", .kind = K::Link, .control = &f.homepageLink, .parent = &f.bottomPanel,
             .bounds = {532, 22}, .text = Text(IDS_MAIN_HOMEPAGE_LINK), .tabOrder = 2,
             .onClick = Event(&MainWindow::OnHomepageClick)},
        },
        .menu = {
            {.name = L"fileMenu", .caption = Text(IDS_MAIN_MENU_FILE)},
            {.name = L"exitItem", .caption = Text(IDS_MAIN_MENU_EXIT), .id = IDM_EXIT,
             .onClick = Event(&MainWindow::OnExitClick)},
            {.name = L"settingsMenu", .caption = Text(IDS_MAIN_MENU_SETTINGS)},
            {.name = L"configureItem", .caption = Text(IDS_MAIN_MENU_CONFIGURE), .id = IDM_CONFIGURE,
             .onClick = Event(&MainWindow::OnConfigureClick)},
            {.name = L"helpMenu", .caption = Text(IDS_MAIN_MENU_HELP)},
            {.name = L"checkForUpdatesItem", .caption = Text(IDS_MAIN_MENU_CHECK_FOR_UPDATES),
             .id = IDM_CHECK_FOR_UPDATES, .onClick = Event(&MainWindow::OnCheckForUpdates)},
            {.name = L"homepageItem", .caption = Text(IDS_MAIN_MENU_HOMEPAGE), .id = IDM_HOMEPAGE,
             .onClick = Event(&MainWindow::OnHomepageClick)},
        },
        .activeControl = &f.fileBox,
    };
}
