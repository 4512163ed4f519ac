#pragma once

#include <array>
#include <cstdint>

#include "columns/column_table.h"
#include "texts/language.h"

using ColumnWidthArray = std::array<std::int32_t, kColumnCount>;

inline constexpr ColumnWidthArray DefaultColumnWidths = [] {
  ColumnWidthArray widths{};
  for (int column = 0; column < kColumnCount; ++column)
    widths[column] = kColumns[column].defaultWidth;
  return widths;
}();

// The four options: the language and three flags; a flag is on only when it
// holds exactly 1.
struct StoredOptions {
  Language language = Language::German;
  std::int32_t floppies = 0;
  std::int32_t uncNames = 0;
  std::int32_t customWidths = 0;

  bool operator==(const StoredOptions&) const = default;
};

// The running program's options and the column widths of the drive table.
struct AppSettings : StoredOptions {
  ColumnWidthArray columnWidths = {};
};
