#pragma once

#include <windows.h>

#include "framework/controls.h"
#include "survey/usage_totals.h"

// Paints the usage bar into the frame beside the list of `dialog`, placed by
// the dialog's own units so that it keeps to the frame at any font and
// resolution.
void PaintUsageBar(HWND dialog, CPaintDC& dc, const UsageTotals& totals);
