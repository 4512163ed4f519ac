#pragma once

// Dialog templates
#define IDD_ABOUT 100
#define IDD_MAIN 102
#define IDD_CONFIG 139

// Pictures
#define IDI_MAIN 128
#define IDB_ABOUT_DISK 130
#define IDB_DRIVES 138

// Strings
#define IDS_ABOUT_ENTRY 101

// System command of the about entry in the system menu.
#define IDM_ABOUT 16

// Main window controls
#define IDC_CONFIG 3
#define IDC_INFO 16
#define IDC_SCAN 1000
#define IDC_STATUS 1003
#define IDC_DRIVE_LIST 1007

// Options dialog controls
#define IDC_UNC_NAMES 1008
#define IDC_ENGLISH 1009
#define IDC_FLOPPIES 1010
#define IDC_CUSTOM_WIDTHS 1011

// The sunken frame of the usage bar, in dialog units.
#define USAGE_FRAME_X 230
#define USAGE_FRAME_Y 7
#define USAGE_FRAME_WIDTH 11
#define USAGE_FRAME_HEIGHT 71
