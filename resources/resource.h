// Resource IDs shared by the program's code and its resource script.
#pragma once

#define IDI_MAINICON 1
#define IDB_FACEBOOKLIKE 101
