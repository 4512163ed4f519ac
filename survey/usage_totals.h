#pragma once

#include <cstdint>

// The megabyte sums of the last scan, which the usage bar draws; before the
// first scan one of one megabyte, a bar all in use.
struct UsageTotals {
  std::int64_t totalMB = 1;
  std::int64_t usedMB = 1;
};
