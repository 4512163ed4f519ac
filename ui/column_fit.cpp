/*
 * Starts from the content widths, gives the mount column what the others leave, then takes any
 * excess from two further columns in turn.
 */
#include "ui/column_fit.h"

#include <algorithm>
#include <numeric>

ColumnWidthArray FitColumnsToView(const ColumnWidthArray& contents, std::int32_t available,
                                  const ColumnWidthArray& least) {
  ColumnWidthArray widths = contents;
  const int mount = ColumnIndex(Column::Drive);
  const auto used = [&widths] {
    return std::accumulate(widths.begin(), widths.end(), std::int32_t{0});
  };
  // used() includes the mount column: with 100 of 400 its own and 350 available, it gets 50.
  widths[mount] = std::max(least[mount], widths[mount] + available - used());
  for (const Column giving : {Column::Name, Column::FileSystem}) {
    const int column = ColumnIndex(giving);
    const std::int32_t missing = used() - available;
    if (missing <= 0) break;
    // Never negative, or a column already below its least would be widened.
    const std::int32_t room = std::max(0, widths[column] - least[column]);
    widths[column] -= std::min(room, missing);
  }
  return widths;
}
