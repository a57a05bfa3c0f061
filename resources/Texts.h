// The ids of the program's texts, which each language's string table (resources/languages/*.rc) holds.
// Each part of the program has its own range, so that the tables read in the order of the program.
#pragma once

// --- command line: 1000 to 1499 ---

// --- main window and its logon-state band: 1500 to 1999 ---

// --- the conversion, the install and restore, the targets, the uninstall: 2000 to 2499 ---

// --- what the logon screen shows, the rotation, Group Policy: 2500 to 2999 ---

// --- Settings: 3000 to 3499 ---
#define IDS_SETTINGS_CAPTION 3000
#define IDS_SETTINGS_NOTIFY 3001
#define IDS_SETTINGS_PLACEMENT 3002
#define IDS_SETTINGS_STRETCH 3003
#define IDS_SETTINGS_FILL 3004
#define IDS_SETTINGS_FIT 3005
#define IDS_SETTINGS_ALL_SHAPES 3006
#define IDS_SETTINGS_ALL_SHAPES_NOTE 3007
#define IDS_SETTINGS_SHARP_SIGN_IN 3008
#define IDS_SETTINGS_ROTATION 3009
#define IDS_SETTINGS_BY_NAME 3010
#define IDS_SETTINGS_SHUFFLED 3011
// %1: the full path of the program the rotation's task runs.
#define IDS_SETTINGS_TASK_PROGRAM 3012
// The title of the folder dialog of the rotation.
#define IDS_SETTINGS_PICK_FOLDER 3013
#define IDS_SETTINGS_LANGUAGE 3014
// Shown under the language list once the user chose another.
#define IDS_SETTINGS_LANGUAGE_NEXT_START 3015
#define IDS_SETTINGS_OK 3016
// %1: the settings' key under HKEY_LOCAL_MACHINE.
#define IDS_SETTINGS_NOT_STORED 3017

// --- the update check and its notice: 3500 to 3999 ---
// %1: the new version, as 1.0.0.1.
#define IDS_UPDATE_NOTICE 3500
#define IDS_UPDATE_QUESTION 3501
#define IDS_UPDATE_ADVICE 3502
#define IDS_UPDATE_YES 3503
#define IDS_UPDATE_NO 3504
// %1: the download page's address.
#define IDS_UPDATE_OPEN_IT_YOURSELF 3505
#define IDS_UPDATE_UNREACHABLE 3506
#define IDS_UPDATE_UP_TO_DATE 3507

// --- common services: 4000 to 4249 ---
// %1 in each: a folder's full path.
#define IDS_COMMON_FOLDER_NOT_OPENED 4000
#define IDS_COMMON_NOT_PLAIN_FOLDER 4001
#define IDS_COMMON_FOLDER_OF_SOMEONE_ELSE 4002
#define IDS_COMMON_FOLDER_NOT_PROTECTED 4003
#define IDS_COMMON_FOLDER_NOT_CREATED 4004
#define IDS_COMMON_NO_DATA_FOLDER 4005
// %1 in each: a registry value's name.
#define IDS_COMMON_VALUE_NOT_SET 4006
#define IDS_COMMON_VALUE_NOT_DELETED 4007
#define IDS_COMMON_VALUE_OF_ANOTHER_TYPE 4008
#define IDS_COMMON_VALUE_NOT_READ 4009
// %1: a key's path under HKEY_LOCAL_MACHINE.
#define IDS_COMMON_KEY_NOT_REMOVED 4010
#define IDS_COMMON_INSTALL_LOCK_HELD_TOO_LONG 4011
// The picture formats the program reads, inserted into sentences of the install and the rotation.
#define IDS_COMMON_READABLE_FORMATS 4012

// --- the window layer: 4250 to 4499 ---

// --- languages: 4500 to 4599 ---
// The first entry of Settings' language list: follow Windows, whose language it names.
#define IDS_LANGUAGE_OF_WINDOWS 4500
