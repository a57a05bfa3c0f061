// The ids of the program's texts, which each language's string table (resources/languages/*.rc) holds.
// Each part of the program has its own range, so that the tables read in the order of the program.
#pragma once

// --- command line: 1000 to 1499 ---

// --- main window and its logon-state band: 1500 to 1999 ---

// --- the conversion, the install and restore, the targets, the uninstall: 2000 to 2499 ---

// --- what the logon screen shows, the rotation, Group Policy: 2500 to 2999 ---

// --- Settings: 3000 to 3499 ---

// --- the update check and its notice: 3500 to 3999 ---

// --- common services: 4000 to 4249 ---

// --- the window layer: 4250 to 4499 ---
// Errors of the window layer, which the default error handler shows; %1 names the window or control.
#define IDS_UI_UNKNOWN_ERROR 4250
#define IDS_UI_NOT_AN_ICON 4251
#define IDS_UI_NOT_A_PNG 4252
#define IDS_UI_NO_WINDOW_CLASS 4253
#define IDS_UI_NO_WINDOW 4254
#define IDS_UI_NO_MENU 4255
#define IDS_UI_WRONG_KIND 4256
#define IDS_UI_NO_CONTROL 4257

// --- languages: 4500 to 4599 ---
// The first entry of Settings' language list: follow Windows, whose language it names.
#define IDS_LANGUAGE_OF_WINDOWS 4500
