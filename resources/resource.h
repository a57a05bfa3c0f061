// Resource, command and timer ids shared by the program's code, its resource script and the tests.
#pragma once

#define IDI_MAINICON 1
// The badge drawn for 96 dpi; the three ids after it hold it drawn for 120, 144 and 192 dpi.
#define IDB_FACEBOOKLIKE 101
#define IDB_FACEBOOKLIKE_120 102
#define IDB_FACEBOOKLIKE_144 103
#define IDB_FACEBOOKLIKE_192 104

// Commands of the main window's menu.
#define IDM_EXIT 100
#define IDM_CONFIGURE 101
#define IDM_CHECK_FOR_UPDATES 102
#define IDM_HOMEPAGE 103

// The update notice's timer for the automatic check.
#define IDT_TIMER1 1
// The main window's timer that counts the seconds of a conversion.
#define IDT_PROGRESS 2
// The update notice's limit on how long a check waits for its answer.
#define IDT_ANSWER 3
