// The ids of the program's texts, which each language's string table (resources/languages/*.rc) holds.
// Each part of the program has its own range, so that the tables read in the order of the program.
#pragma once

// --- command line: 1000 to 1499 ---

// --- main window and its logon-state band: 1500 to 1999 ---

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

// --- languages: 4500 to 4599 ---
// The first entry of Settings' language list: follow Windows, whose language it names.
#define IDS_LANGUAGE_OF_WINDOWS 4500
