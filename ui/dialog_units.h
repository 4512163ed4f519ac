#pragma once

#include "ui/usage_bar_layout.h"

// A control's place in a dialog template, in dialog units.
struct DialogUnitsRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The pixels of a font's dialog units: a horizontal unit is a quarter of
// `x`, a vertical one an eighth of `y`.
struct DialogBaseUnits {
  int x = 0;
  int y = 0;
  bool operator==(const DialogBaseUnits&) const = default;
};

// As the system measures a dialog's font: the average width of the 52 Latin
// letters, rounded, and the font's height.
constexpr DialogBaseUnits BaseUnitsOfFont(int widthOfTheLetters, int height) {
  return {(widthOfTheLetters / 26 + 1) / 2, height};
}

// Rounded to the nearest pixel, as the system maps a dialog rectangle.
constexpr int UnitsToPixels(int units, int base, int unitsPerBase) {
  return (units * base + unitsPerBase / 2) / unitsPerBase;
}

constexpr PixelRect DialogUnitsToPixels(const DialogUnitsRect& place, DialogBaseUnits base) {
  return {UnitsToPixels(place.x, base.x, 4), UnitsToPixels(place.y, base.y, 8),
          UnitsToPixels(place.x + place.width, base.x, 4),
          UnitsToPixels(place.y + place.height, base.y, 8)};
}
