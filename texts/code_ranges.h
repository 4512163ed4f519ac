#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

// A run of code points, first and last included.
struct CodeRange {
  char32_t first;
  char32_t last;
};

// A run of code points that take `cells` terminal cells each; eight bytes,
// as code points need 21 bits.
struct WidthRange {
  char32_t first;
  std::uint32_t last : 24;
  std::uint32_t cells : 8;
};

// The range of a sorted table that holds `code`, or none.
template <typename Range>
const Range* FindRange(std::span<const Range> table, char32_t code) {
  const auto after =
      std::upper_bound(table.begin(), table.end(), code,
                       [](char32_t c, const Range& range) { return c < range.first; });
  if (after == table.begin() || std::prev(after)->last < code) return nullptr;
  return &*std::prev(after);
}
