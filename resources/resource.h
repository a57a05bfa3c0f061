// Resource, command and timer ids shared by the program's code, its resource script and the tests.
#pragma once

#define IDI_MAINICON 1
#define IDB_FACEBOOKLIKE 101

// Commands of the main window's menu.
#define IDM_EXIT1 100
#define IDM_CONFIGURE1 101
#define IDM_CHECKFORUPDATES1 102
#define IDM_HOMEPAGE1 103

// The update notice's timer for the automatic check.
#define IDT_TIMER1 1
// The main window's timer that counts the seconds of a conversion.
#define IDT_PROGRESS 2
