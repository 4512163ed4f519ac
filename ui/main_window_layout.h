/*
 * Names the places of the main window's controls as typed constants, built from layout macros, so
 * that code can convert them to pixels for a given font.
 */
#pragma once

#include "res/dialog_layout.h"
#include "ui/dialog_units.h"

// The main window's template, in dialog units.
inline constexpr DialogUnitsRect kMainWindowSize = {0, 0, MAIN_DIALOG_SIZE};
// The macro's values fill x, y, width and height in that order.
inline constexpr DialogUnitsRect kDriveListPlace = {MAIN_DRIVE_LIST};
inline constexpr DialogUnitsRect kUsageFramePlace = {MAIN_USAGE_FRAME};
inline constexpr DialogUnitsRect kScanButtonPlace = {MAIN_SCAN_BUTTON};
inline constexpr DialogUnitsRect kInfoButtonPlace = {MAIN_INFO_BUTTON};
inline constexpr DialogUnitsRect kConfigButtonPlace = {MAIN_CONFIG_BUTTON};
inline constexpr DialogUnitsRect kExitButtonPlace = {MAIN_EXIT_BUTTON};
inline constexpr DialogUnitsRect kStatusTextPlace = {MAIN_STATUS_TEXT};
