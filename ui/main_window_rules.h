#pragma once

#include "settings/app_settings.h"

// What a left-button release over the window does, by the list item under
// the point.
enum class LeftButtonOutcome { Beep, ShowZero, ShowOne, Nothing };

constexpr LeftButtonOutcome LeftButtonOutcomeForItem(int item) {
  if (item < 0) return LeftButtonOutcome::Beep;
  if (item == 0) return LeftButtonOutcome::ShowZero;
  if (item == 1) return LeftButtonOutcome::ShowOne;
  return LeftButtonOutcome::Nothing;
}

// After the options dialog: a rescan only when a switch that changes the
// table's rows or drive texts changed.
constexpr bool OptionsNeedRescan(const AppSettings& before, const AppSettings& after) {
  return before.floppies != after.floppies || before.uncNames != after.uncNames;
}

// The widths the list's columns take: the user's own, or the defaults.
constexpr const ColumnWidthArray& ColumnWidthsToApply(const AppSettings& settings) {
  return settings.customWidths == 1 ? settings.columnWidths : DefaultColumnWidths;
}
