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

// --- the conversion, the install and restore, the targets, the uninstall: 2000 to 2499 ---

// --- what the logon screen shows, the rotation, Group Policy: 2500 to 2999 ---

// --- Settings: 3000 to 3499 ---

// --- the update check and its notice: 3500 to 3999 ---

// --- common services: 4000 to 4249 ---

// --- the window layer: 4250 to 4499 ---

// --- languages: 4500 to 4599 ---
// The first entry of Settings' language list: follow Windows, whose language it names.
#define IDS_LANGUAGE_OF_WINDOWS 4500
