// The ids of the program's texts, which each language's string table (resources/languages/*.rc) holds.
// Each part of the program has its own range, so that the tables read in the order of the program.
#pragma once

// --- command line: 1000 to 1499 ---
// The usage text, one entry per block of commands: UsageText joins them, with blank lines
// after the first and before the last. Commands start in the first column, descriptions in column 32.
#define IDS_CLI_USAGE_INTRO 1000
#define IDS_CLI_USAGE_APPLY 1001
#define IDS_CLI_USAGE_RESTORE 1002
#define IDS_CLI_USAGE_ROTATE 1003
#define IDS_CLI_USAGE_NEXT 1004
#define IDS_CLI_USAGE_POLICY 1005
#define IDS_CLI_USAGE_STATUS 1006
#define IDS_CLI_USAGE_STATUS_JSON 1007
#define IDS_CLI_USAGE_UNINSTALL 1008
#define IDS_CLI_USAGE_LANG 1009
#define IDS_CLI_USAGE_HELP 1010
#define IDS_CLI_USAGE_EXIT_CODES 1011
// On standard error while an install or a restore waits, and while a long conversion runs.
#define IDS_CLI_WAITING_FOR_ANOTHER 1020
#define IDS_CLI_STILL_CONVERTING 1021
// /apply refused: %1 is the switches given, as typed.
#define IDS_CLI_SWITCHES_SET_BY_POLICY 1022
// /status: %1 is what the rotation does.
#define IDS_CLI_ROTATION_LINE 1023
// /lang with a tag it does not know (%1); %2 lists the tags.
#define IDS_CLI_LANGUAGE_UNKNOWN 1024
// /lang without a tag; %1 lists the tags.
#define IDS_CLI_LANGUAGE_MISSING 1025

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
// The logon screen's state (Windows 7): the switch, the installed picture, the reasons it may not show.
#define IDS_STATE_SWITCH_ON 2500
#define IDS_STATE_SWITCH_OFF 2501
#define IDS_STATE_SWITCH_UNREADABLE 2502
#define IDS_STATE_SWITCH_NO_ACCESS 2503
#define IDS_STATE_LINE_PICTURE 2504
#define IDS_STATE_LINE_NO_PICTURE 2505
#define IDS_STATE_PICTURE 2506
#define IDS_STATE_NO_PICTURE 2507
#define IDS_STATE_PIXELS_AND_BYTES 2508
#define IDS_STATE_BYTES 2509
#define IDS_STATE_REASON_WINDOWS8 2510
#define IDS_STATE_REASON_POLICY_ON 2511
#define IDS_STATE_REASON_POLICY_OFF 2512
#define IDS_STATE_REASON_SWITCHED_OFF 2513
#define IDS_STATE_REASON_RESOLUTION_PICTURES 2514
#define IDS_STATE_REASON_EMPTY 2515
#define IDS_STATE_REASON_NOT_A_PICTURE 2516
#define IDS_STATE_REASON_TOO_BIG 2517
// The lock screen's state (Windows 10 and 11).
#define IDS_LOCK_LINE_NONE 2550
#define IDS_LOCK_LINE_OURS 2551
#define IDS_LOCK_LINE_OURS_PIXELS 2552
#define IDS_LOCK_LINE_OTHERS 2553
#define IDS_LOCK_LINE_OTHERS_PIXELS 2554
#define IDS_LOCK_REASON_POLICY_PICTURE 2555
#define IDS_LOCK_REASON_NO_LOCK_SCREEN 2556
#define IDS_LOCK_REASON_PLAIN_SIGN_IN 2557
#define IDS_LOCK_REASON_PICTURE_MISSING 2558
#define IDS_LOCK_REASON_STATUS_NOT_SET 2559
#define IDS_LOCK_REASON_HOME_EDITION 2560
// The rotation: its runs, its start and stop, and what the state band says of it.
#define IDS_ROTATION_NOT_A_PICTURE 2600
#define IDS_ROTATION_RECORD_NOT_WRITTEN 2601
#define IDS_ROTATION_NO_FOLDER 2602
#define IDS_ROTATION_FOLDER_UNREACHABLE 2603
#define IDS_ROTATION_FOLDER_WITHOUT_PICTURES 2604
#define IDS_ROTATION_NOW_SHOWN 2605
#define IDS_ROTATION_PICTURE_FAILED 2606
#define IDS_ROTATION_WITH_NEXT 2607
#define IDS_ROTATION_FOLDER_NOT_FOUND 2608
#define IDS_ROTATION_FOLDER_TAKES 2609
#define IDS_ROTATION_STARTED_BY_NAME 2610
#define IDS_ROTATION_STARTED_SHUFFLED 2611
#define IDS_ROTATION_PROGRAM_MISSING 2612
#define IDS_ROTATION_TASK_NOT_MADE 2613
#define IDS_ROTATION_TASK_NOT_REMOVED 2614
#define IDS_ROTATION_STOPPED 2615
#define IDS_ROTATION_STATUS_BY_NAME 2616
#define IDS_ROTATION_STATUS_SHUFFLED 2617
#define IDS_ROTATION_STATUS_BY_NAME_NEXT 2618
#define IDS_ROTATION_STATUS_SHUFFLED_NEXT 2619
#define IDS_ROTATION_LAST_CHANGE 2620
#define IDS_ROTATION_NOT_CHANGED_YET 2621
#define IDS_ROTATION_TASK_CODE 2622
#define IDS_ROTATION_SCHEDULER_UNREACHABLE 2623
#define IDS_ROTATION_TASK_MISSING 2624
#define IDS_ROTATION_TASK_PROGRAM_GONE 2625
#define IDS_ROTATION_TASK_RUNS 2626
// The scheduled tasks' descriptions, which the Task Scheduler shows.
#define IDS_TASK_ROTATION_DESCRIPTION 2650
#define IDS_TASK_POLICY_DESCRIPTION 2651
// Group Policy: what it sets, what it refuses, and what /policy did.
#define IDS_POLICY_SET_BY_ORGANISATION 2700
#define IDS_POLICY_SET_BY_ORGANISATION_FOLDER 2701
#define IDS_POLICY_SET_BY_POLICY 2702
#define IDS_POLICY_REFUSED 2703
#define IDS_POLICY_NOT_RECORDED 2704
#define IDS_POLICY_TASK_NOT_MADE 2705
#define IDS_POLICY_PICTURE_UNREADABLE 2706
#define IDS_POLICY_PICTURE_IN_PLACE 2707
#define IDS_POLICY_PICTURE_NOT_INSTALLED 2708
#define IDS_POLICY_PICTURE_INSTALLED 2709
#define IDS_POLICY_NONE 2710
#define IDS_POLICY_TAKEN_BACK 2711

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
