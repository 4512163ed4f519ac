/*
 * Divides the bar's rectangle between used and free space by arithmetic alone, without drawing.
 * The two parts share one edge, so they fill the area with no gap or overlap.
 */
#include "ui/usage_bar_layout.h"

#include <algorithm>
#include <limits>

namespace {

int UsedHeight(int height, std::int64_t usedMB, std::int64_t totalMB) {
  if (totalMB <= 0 || usedMB <= 0 || height <= 0) return 0;
  if (usedMB >= totalMB) return height;
  auto used = static_cast<std::uint64_t>(usedMB);
  auto total = static_cast<std::uint64_t>(totalMB);
  // Keep used × height within 64 bits; only sums beyond 10^16 megabytes lose
  // their lowest bits here.
  while (used > std::numeric_limits<std::uint64_t>::max() / static_cast<std::uint64_t>(height)) {
    // Both are halved together to keep their ratio. The height is an int, so used is above 2^33
    // whenever this runs, and total, which is larger still, cannot reach 0.
    used >>= 1;
    total >>= 1;
  }
  // With 1 of 3 megabytes used and a height of 110, this is 110 / 3, cut down to 36.
  return static_cast<int>(used * static_cast<std::uint64_t>(height) / total);
}

}  // namespace

PixelRect UsageBarArea(const PixelRect& frame) {
  return {frame.left + 1, frame.top + 2, frame.right - 3, frame.bottom - 3};
}

UsageBarParts LayoutUsageBar(const PixelRect& area, std::int64_t usedMB, std::int64_t totalMB) {
  const int height = std::max(0, area.bottom - area.top);
  // Rows count downwards: for an area from 13 to 123 and a used height of 36 the edge is at 87,
  // with free space in rows 13 to 86 and used in 87 to 122.
  const int usedTop = area.bottom - UsedHeight(height, usedMB, totalMB);
  return {{area.left, usedTop, area.right, area.bottom},
          {area.left, area.top, area.right, usedTop}};
}
