#pragma once

// Where the windows' controls sit, in dialog units (x, y, width, height), for
// the resource script and for the windows of every toolkit. A dialog's size
// is its width and height.

#include "resource.h"

#define MAIN_DIALOG_SIZE 248, 103
#define MAIN_EXIT_BUTTON 139, 82, 40, 14
#define MAIN_SCAN_BUTTON 7, 82, 41, 14
#define MAIN_INFO_BUTTON 52, 82, 41, 14
#define MAIN_CONFIG_BUTTON 97, 82, 40, 14
#define MAIN_STATUS_TEXT 195, 86, 46, 10
#define MAIN_DRIVE_LIST 7, 7, 222, 71
#define MAIN_USAGE_FRAME USAGE_FRAME_X, USAGE_FRAME_Y, USAGE_FRAME_WIDTH, USAGE_FRAME_HEIGHT

#define CONFIG_DIALOG_SIZE 127, 86
#define CONFIG_OK_BUTTON 7, 65, 50, 14
#define CONFIG_CANCEL_BUTTON 70, 65, 50, 14
#define CONFIG_UNC_NAMES_BOX 7, 7, 113, 10
#define CONFIG_FLOPPIES_BOX 7, 19, 113, 12
#define CONFIG_ENGLISH_BOX 7, 33, 113, 12
#define CONFIG_CUSTOM_WIDTHS_BOX 7, 48, 113, 11

#define ABOUT_DIALOG_SIZE 186, 95
#define ABOUT_OK_BUTTON 129, 74, 50, 14
#define ABOUT_PICTURE 7, 22, 16, 14
#define ABOUT_DESCRIPTION_PLACE 7, 7, 172, 10
#define ABOUT_VERSION_PLACE 66, 19, 113, 10
#define ABOUT_LICENCE_PLACE 66, 29, 113, 23
#define ABOUT_COPYRIGHT_PLACE 66, 57, 113, 8
#define ABOUT_WHERE_PLACE 7, 72, 110, 16
