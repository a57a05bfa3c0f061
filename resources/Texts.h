// The ids of the program's texts, which each language's string table (resources/languages/*.rc) holds.
// Each part of the program has its own range, so that the tables read in the order of the program.
#pragma once

// --- command line: 1000 to 1499 ---

// --- main window and its logon-state band: 1500 to 1999 ---
// The window's caption, heading and controls.
#define IDS_MAIN_CAPTION 1500
#define IDS_MAIN_BANNER_LOGON 1501
#define IDS_MAIN_BANNER_LOCK_SCREEN 1502
#define IDS_MAIN_BADGE_HINT 1503
#define IDS_MAIN_FILE_LABEL 1504
#define IDS_MAIN_DESKTOP_PICTURE_LINK 1505
#define IDS_MAIN_APPLY 1506
#define IDS_MAIN_CANCEL 1507
#define IDS_MAIN_POLICY 1508
#define IDS_MAIN_RESTORE 1509
#define IDS_MAIN_EXIT 1510
#define IDS_MAIN_HOMEPAGE_LINK 1511
// %1 x %2: the primary screen's width and height in pixels.
#define IDS_MAIN_RECOMMENDED_SIZE 1512
// The menu.
#define IDS_MAIN_MENU_FILE 1520
#define IDS_MAIN_MENU_EXIT 1521
#define IDS_MAIN_MENU_SETTINGS 1522
#define IDS_MAIN_MENU_CONFIGURE 1523
#define IDS_MAIN_MENU_HELP 1524
#define IDS_MAIN_MENU_CHECK_FOR_UPDATES 1525
#define IDS_MAIN_MENU_HOMEPAGE 1526
// The progress line: %1 what the step does, %2 the seconds since it began.
#define IDS_MAIN_PROGRESS 1530
#define IDS_MAIN_WAITING_FOR_ANOTHER 1531
#define IDS_MAIN_CONVERTING 1532
// The open-file dialog: its title and the name of its one filter.
#define IDS_MAIN_OPEN_TITLE 1540
#define IDS_MAIN_OPEN_FILTER 1541
#define IDS_MAIN_NO_DESKTOP_PICTURE 1542
// The band: %1 the rotation's state, as a sentence.
#define IDS_MAIN_BAND_ROTATION_LINE 1600
#define IDS_MAIN_BAND_SWITCH_ON_LINK 1601
// %1: the folder's name.
#define IDS_MAIN_BAND_SET_ASIDE_LINK 1602
#define IDS_MAIN_BAND_ALL_REASONS_LINK 1603
// What the picture box shows in place of a picture.
#define IDS_MAIN_BAND_PREVIEW 1610
#define IDS_MAIN_BAND_TOO_LARGE 1611
#define IDS_MAIN_BAND_NO_LOCK_SCREEN_PICTURE 1612
#define IDS_MAIN_BAND_STOCK_PICTURE 1613
#define IDS_MAIN_BAND_MAKING_PREVIEW 1614
#define IDS_MAIN_BAND_UNREADABLE 1615
// What a link could not do; %1 the pictures' names, %2 the folder.
#define IDS_MAIN_BAND_SWITCH_ON_FAILED 1620
#define IDS_MAIN_BAND_MOVE_FAILED 1621

// --- the conversion, the install and restore, the targets, the uninstall: 2000 to 2499 ---
// The conversion.
#define IDS_CONVERSION_NOT_CONVERTED 2000
#define IDS_CONVERSION_CANCELLED 2001
#define IDS_CONVERSION_TIMED_OUT 2002
#define IDS_CONVERSION_TOO_LARGE 2003
#define IDS_CONVERSION_DAMAGED 2004
// The install and the restore.
#define IDS_INSTALL_NOT_SERVED 2005
#define IDS_INSTALL_NO_SUCH_FILE 2006
#define IDS_INSTALL_NOT_A_PICTURE 2007
#define IDS_INSTALL_PICTURE_TOO_LARGE 2008
#define IDS_RESTORE_CANCELLED 2009
// Windows 7's logon background.
#define IDS_LOGONBG_NOT_SAVED 2010
#define IDS_LOGONBG_SAVED 2011
#define IDS_LOGONBG_FOLDER_NOT_MADE 2012
#define IDS_LOGONBG_TOO_BIG 2013
#define IDS_LOGONBG_SWITCH_NOT_OFF 2014
#define IDS_LOGONBG_RESTORED 2015
#define IDS_LOGONBG_NOT_RESTORED 2016
#define IDS_TARGET_FILE_NOT_DELETED 2017
// The lock screen of Windows 10 and 11.
#define IDS_LOCKSCREEN_NOT_SAVED 2018
#define IDS_LOCKSCREEN_SAVED 2019
#define IDS_LOCKSCREEN_REMOVED 2020
#define IDS_LOCKSCREEN_NOT_REMOVED 2021
#define IDS_LOCKSCREEN_RECORD_NOT_WRITTEN 2022
// The program the sign-in task runs, copied where only administrators change it.
#define IDS_TASKPROGRAM_NO_PROGRAM_FOLDER 2023
#define IDS_TASKPROGRAM_FOLDER_NOT_MADE 2024
#define IDS_TASKPROGRAM_FILE_MISSING 2025
#define IDS_TASKPROGRAM_NOT_COPIED 2026
// The uninstall: what it removed and what it kept.
#define IDS_UNINSTALL_REMOVED 2027
#define IDS_UNINSTALL_SEPARATOR 2028
#define IDS_UNINSTALL_TASK 2029
#define IDS_UNINSTALL_TASK_KEPT 2030
#define IDS_UNINSTALL_EVENT_SOURCE 2031
#define IDS_UNINSTALL_EVENT_SOURCE_KEPT 2032
#define IDS_UNINSTALL_FOLDER_KEPT 2033
#define IDS_UNINSTALL_RECORDS_KEPT 2034
#define IDS_UNINSTALL_NOTHING_LEFT 2035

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
