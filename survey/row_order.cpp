/*
 * Orders the rows of a scan's table by one key. SortedRowOrder sorts row indices and leaves the
 * table as it is; SortTableRows then moves the rows into that order. Each comparison settles the
 * sum row first, then goes to CompareByKey, which compares cell texts for the text keys and the
 * kept drives' cluster counts for the figure keys. The sort is stable and a tie compares as zero,
 * so tied rows stay in table order in both directions.
 */
#include "survey/row_order.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <string>
#include <utility>

namespace {

struct NamedKey {
  std::string_view name;
  SortKey key;
};

constexpr std::array<NamedKey, 7> kKeyNames = {{
    {"name", SortKey::Name},
    {"type", SortKey::Type},
    {"drive", SortKey::Drive},
    {"total", SortKey::Total},
    {"used", SortKey::Used},
    {"free", SortKey::Free},
    {"usage", SortKey::Usage},
}};

template <typename Value>
int CompareValues(const Value& a, const Value& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Gives zero just for identical texts. "c:" and "C:" fold to the same letters and have the same
// length, so the last comparison decides by raw bytes and puts "C:" first. Unsigned bytes place
// characters outside ASCII after the ASCII ones.
int CompareTexts(const std::string& a, const std::string& b) {
  const auto folded = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a')
                                : static_cast<unsigned char>(c);
  };
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (folded(a[i]) != folded(b[i])) return folded(a[i]) < folded(b[i]) ? -1 : 1;
  }
  if (a.size() != b.size()) return CompareValues(a.size(), b.size());
  return CompareValues(a, b);
}

struct Kilobytes {
  std::uint64_t total;
  std::uint64_t used;
  std::uint64_t free;
};

Kilobytes KilobytesOf(const ClusterCounts& counts) {
  const std::uint64_t total =
      TableKilobytes(counts.totalClusters, counts.sectorsPerCluster, counts.bytesPerSector);
  const std::uint64_t free =
      TableKilobytes(counts.freeClusters, counts.sectorsPerCluster, counts.bytesPerSector);
  // The subtraction is unsigned: with more free than total it would wrap to a huge figure, so used
  // stops at zero.
  return {total, total > free ? total - free : 0, free};
}

// Two drives' figures by a figure key, in ascending order.
int CompareFigures(const ClusterCounts& a, const ClusterCounts& b, SortKey key) {
  const Kilobytes first = KilobytesOf(a);
  const Kilobytes second = KilobytesOf(b);
  switch (key) {
    case SortKey::Total:
      return CompareValues(first.total, second.total);
    case SortKey::Used:
      return CompareValues(first.used, second.used);
    case SortKey::Free:
      return CompareValues(first.free, second.free);
    // Left for SortKey::Usage: CompareByKey has already answered the text keys.
    default:
      break;
  }
  // A drive of no size uses none of it, as its bar shows.
  const auto share = [](const Kilobytes& kilobytes) {
    // Zero divided by zero would be NaN, which ties with every share and so breaks the consistent
    // order std::stable_sort requires.
    return kilobytes.total == 0
               ? 0.0
               : static_cast<double>(kilobytes.used) / static_cast<double>(kilobytes.total);
  };
  return CompareValues(share(first), share(second));
}

// Below zero when `a` goes before `b` in ascending order, zero for a tie.
int CompareByKey(const TableRecorder& table, const TableRecorder::Row& a,
                 const TableRecorder::Row& b, SortKey key, bool descending) {
  // Negating the result, instead of reversing a sorted list, leaves ties at zero.
  const int direction = descending ? -1 : 1;
  switch (key) {
    case SortKey::Name:
      return direction *
             CompareTexts(a.cells[ColumnIndex(Column::Name)], b.cells[ColumnIndex(Column::Name)]);
    case SortKey::Type:
      return direction * CompareTexts(a.cells[ColumnIndex(Column::FileSystem)],
                                      b.cells[ColumnIndex(Column::FileSystem)]);
    case SortKey::Drive:
      return direction *
             CompareTexts(a.cells[ColumnIndex(Column::Drive)], b.cells[ColumnIndex(Column::Drive)]);
    default:
      break;
  }
  const std::optional<ClusterCounts>& first = table.DriveOf(a).counts;
  const std::optional<ClusterCounts>& second = table.DriveOf(b).counts;
  // Not multiplied by the direction, so drives without counts stay behind in a descending sort
  // too. With counts missing only for `a` this compares true with false and gives 1; with both
  // missing it is a tie.
  if (!first || !second) return CompareValues(!first, !second);
  return direction * CompareFigures(*first, *second, key);
}

}  // namespace

std::optional<SortKey> SortKeyNamed(std::string_view name) {
  for (const NamedKey& named : kKeyNames) {
    if (named.name == name) return named.key;
  }
  return std::nullopt;
}

SortKey SortKeyOfColumn(Column column) {
  switch (column) {
    case Column::Name:
      return SortKey::Name;
    case Column::FileSystem:
      return SortKey::Type;
    case Column::Drive:
      return SortKey::Drive;
    case Column::Total:
      return SortKey::Total;
    case Column::Used:
      return SortKey::Used;
    case Column::Free:
    case Column::Count:
      break;
  }
  return SortKey::Free;
}

std::vector<int> SortedRowOrder(const TableRecorder& table, SortKey key, bool descending) {
  const std::vector<TableRecorder::Row>& rows = table.rows;
  // Holds at each new place the row's present index: totals of 300, 100 and 200 give {1, 2, 0}
  // ascending and {0, 2, 1} descending.
  std::vector<int> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const TableRecorder::Row& first = rows[static_cast<std::size_t>(a)];
    const TableRecorder::Row& second = rows[static_cast<std::size_t>(b)];
    const bool firstSum = first.image == DriveImage::Sum;
    const bool secondSum = second.image == DriveImage::Sum;
    // Two sum rows, or one compared with itself, must give false, as a strict ordering demands.
    if (firstSum || secondSum) return !firstSum && secondSum;
    return CompareByKey(table, first, second, key, descending) < 0;
  });
  return order;
}

void SortTableRows(TableRecorder& table, SortKey key, bool descending) {
  // Worked out before a row is moved, because the comparisons read the cells.
  const std::vector<int> order = SortedRowOrder(table, key, descending);
  std::vector<TableRecorder::Row>& rows = table.rows;
  std::vector<TableRecorder::Row> sorted;
  sorted.reserve(rows.size());
  // Each index occurs once in the order, so no row is moved from twice. A row carries its index
  // into `drives` along, and `drives` itself is not reordered, so DriveOf still finds the right
  // drive.
  for (const int index : order) sorted.push_back(std::move(rows[static_cast<std::size_t>(index)]));
  rows = std::move(sorted);
}
