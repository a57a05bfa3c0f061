// A small set of string tables for tests/CheckTexts.py, which plants its faults in copies of them.
#pragma once

// --- fixture: 1000 to 1099 ---
#define IDS_FIX_TITLE 1000
#define IDS_FIX_PARTS 1001
#define IDS_FIX_QUOTE 1002
#define IDS_FIX_LINK 1003
#define IDS_FIX_KEY 1004
