#pragma once

#include "settings/app_settings.h"
#include "survey/usage_totals.h"

// The settings and the last scan's sums, alive as long as the process.
extern AppSettings appSettings;
extern UsageTotals usageTotals;
