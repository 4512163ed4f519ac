#pragma once

#include <array>
#include <cstdint>

inline constexpr int kColumnCount = 6;
using ColumnWidthArray = std::array<std::int32_t, kColumnCount>;

inline constexpr ColumnWidthArray DefaultColumnWidths = {90, 47, 30, 48, 48, 48};

// The four options; a flag is on only when it holds exactly 1.
struct StoredOptions {
  std::int32_t english = 0;
  std::int32_t floppies = 0;
  std::int32_t uncNames = 0;
  std::int32_t customWidths = 0;

  bool operator==(const StoredOptions&) const = default;
};

// The running program's options and the column widths of the drive table.
struct AppSettings : StoredOptions {
  ColumnWidthArray columnWidths = {};
};
