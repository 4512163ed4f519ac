#pragma once

#include "settings/app_settings.h"
#include "survey/usage_totals.h"

// The records that live as long as the process, owned by the application
// object: the settings and the last scan's sums.
struct ProcessState {
  AppSettings settings;
  UsageTotals totals;
};
