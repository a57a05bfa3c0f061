// The ids of the program's texts, which each language's string table (resources/languages/*.rc) holds.
// Each part of the program has its own range, so that the tables read in the order of the program.
#pragma once

// --- command line: 1000 to 1499 ---

// --- main window and its logon-state band: 1500 to 1999 ---

// --- the conversion, the install and restore, the targets, the uninstall: 2000 to 2499 ---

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

// --- the update check and its notice: 3500 to 3999 ---

// --- common services: 4000 to 4249 ---

// --- the window layer: 4250 to 4499 ---

// --- languages: 4500 to 4599 ---
// The first entry of Settings' language list: follow Windows, whose language it names.
#define IDS_LANGUAGE_OF_WINDOWS 4500
