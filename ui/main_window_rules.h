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

// The left-button rule on a window with `Beep()` and `ShowMessage(text)`; a
// template, so that the small Win32 program calls its dialog directly.
template <typename LeftButtonView>
void ReleaseLeftButton(LeftButtonView& view, int item) {
  switch (LeftButtonOutcomeForItem(item)) {
    case LeftButtonOutcome::Beep:
      view.Beep();
      break;
    case LeftButtonOutcome::ShowZero:
      view.ShowMessage("0");
      break;
    case LeftButtonOutcome::ShowOne:
      view.ShowMessage("1");
      break;
    case LeftButtonOutcome::Nothing:
      break;
  }
}

// After the Config dialog: a rescan only when a switch that changes the
// table's rows or drive texts changed.
constexpr bool OptionsNeedRescan(const AppSettings& before, const AppSettings& after) {
  return before.floppies != after.floppies || before.uncNames != after.uncNames;
}

// The pixels of a horizontal dialog base unit in the Windows dialog's font
// at kWidthDpi (8-point MS Sans Serif).
inline constexpr int kBaseUnitXAtWidthDpi = 6;

// The resolution at which kept widths fit a window laid out with a font of
// `baseUnitX` pixels a base unit: where a toolkit's font is not the Windows
// dialog's, the columns grow with that font as they grow with the system's
// resolution on Windows.
constexpr int WidthDpiOfFont(int baseUnitX) {
  return baseUnitX > 0 ? kWidthDpi * baseUnitX / kBaseUnitXAtWidthDpi : kWidthDpi;
}
// Wider than this, or negative (the list reads -1 and -2 as requests to fit
// the contents), a stored width cannot be meant: the column takes its default.
inline constexpr std::int32_t kWidestColumn = 4096;

// The list's widths in pixels at `dpi`: the user's own, or the defaults.
constexpr ColumnWidthArray ColumnWidthsToApply(const AppSettings& settings, int dpi = kWidthDpi) {
  ColumnWidthArray widths = DefaultColumnWidths;
  for (int column = 0; column < kColumnCount; ++column) {
    const std::int32_t own = settings.columnWidths[column];
    if (settings.customWidths == 1 && own >= 0 && own <= kWidestColumn) widths[column] = own;
    // Rounded to the nearest pixel; the product of a sane width fits.
    widths[column] = (widths[column] * dpi + kWidthDpi / 2) / kWidthDpi;
  }
  return widths;
}

// A width the list shows at `dpi`, as it is kept.
constexpr std::int32_t WidthToStore(std::int32_t shown, int dpi) {
  if (dpi <= 0 || dpi == kWidthDpi) return shown;
  return static_cast<std::int32_t>((std::int64_t{shown} * kWidthDpi + dpi / 2) / dpi);
}
