/*
 * Defines the process-wide settings and usage totals as global objects.
 */
#include "ui/process_state.h"

AppSettings appSettings;
UsageTotals usageTotals;
