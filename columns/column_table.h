#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "texts/interface_text.h"

// The drive table's columns, in the order every view shows them. Each row
// says all a column is: the scan fills its cells by it, the recorder, both
// windows, the report's text and JSON and the store of widths take it from
// here. A column is one row here plus its header text (and, for a new kind
// of cell, its case where cells are filled); a row left out does not compile.
enum class Column : int { Name, FileSystem, Drive, Total, Used, Free, Count };
inline constexpr int kColumnCount = static_cast<int>(Column::Count);
constexpr int ColumnIndex(Column column) { return static_cast<int>(column); }

// Widths are kept as pixels at this resolution and shown scaled to the
// system's, so that the columns grow with the dialog's font.
inline constexpr int kWidthDpi = 96;

enum class ColumnAlignment : std::uint8_t { Left, Centre, Right };

// How a column's cells stand in each list that shows them.
struct ColumnAlignments {
  // Asked of the Win32 list view, which shows its first column left-aligned
  // whatever it is asked.
  ColumnAlignment windowsList;
  ColumnAlignment nativeList;
  ColumnAlignment textReport;
};

// What a drive's cell in the column shows: a text of its answers, or one of
// its size figures, which the sum row sums.
enum class CellFill : std::uint8_t { Label, FileSystem, DriveName, Total, Used, Free };

constexpr bool IsFigure(CellFill fill) {
  switch (fill) {
    case CellFill::Label:
    case CellFill::FileSystem:
    case CellFill::DriveName:
      return false;
    case CellFill::Total:
    case CellFill::Used:
    case CellFill::Free:
      return true;
  }
  return false;
}

struct ColumnDefinition {
  Column column;
  InterfaceText header;
  // In pixels at kWidthDpi: the width of a first start, and of a column whose
  // width the store lacks.
  std::int16_t defaultWidth;
  ColumnAlignments alignments;
  CellFill fill;
  // The cell's key in the JSON report, and for a figure the key of its sum.
  const char* jsonKey;
  const char* jsonSumKey;
};

inline constexpr ColumnAlignments kCentredName = {ColumnAlignment::Centre, ColumnAlignment::Left,
                                                  ColumnAlignment::Left};
inline constexpr ColumnAlignments kLeftText = {ColumnAlignment::Left, ColumnAlignment::Left,
                                               ColumnAlignment::Left};
inline constexpr ColumnAlignments kRightFigure = {ColumnAlignment::Right, ColumnAlignment::Right,
                                                  ColumnAlignment::Right};

inline constexpr std::array<ColumnDefinition, kColumnCount> kColumns = {{
    {Column::Name, InterfaceText::HeaderName, 90, kCentredName, CellFill::Label, "name", nullptr},
    {Column::FileSystem, InterfaceText::HeaderFormat, 47, kLeftText, CellFill::FileSystem,
     "fileSystem", nullptr},
    {Column::Drive, InterfaceText::HeaderDrive, 30, kLeftText, CellFill::DriveName, "drive",
     nullptr},
    {Column::Total, InterfaceText::HeaderTotal, 48, kRightFigure, CellFill::Total, "total",
     "totalMB"},
    {Column::Used, InterfaceText::HeaderUsed, 48, kRightFigure, CellFill::Used, "used", "usedMB"},
    {Column::Free, InterfaceText::HeaderFree, 48, kRightFigure, CellFill::Free, "free", "freeMB"},
}};

// Every column has its row, in its place, with a JSON key, and a sum key
// exactly where it shows a figure.
static_assert([] {
  for (int i = 0; i < kColumnCount; ++i) {
    const ColumnDefinition& row = kColumns[i];
    if (ColumnIndex(row.column) != i || row.jsonKey == nullptr) return false;
    if (IsFigure(row.fill) != (row.jsonSumKey != nullptr)) return false;
  }
  return true;
}());

// One field of every row, for a loop that reads only that field at run
// time: a program then holds no more of the table than it reads.
template <auto field>
inline constexpr auto kEachColumn = [] {
  std::array<std::remove_cvref_t<decltype(kColumns[0].*field)>, kColumnCount> values{};
  for (int i = 0; i < kColumnCount; ++i) values[i] = kColumns[i].*field;
  return values;
}();
inline constexpr auto kColumnFills = kEachColumn<&ColumnDefinition::fill>;

// The first column that shows a figure.
inline constexpr int kFirstFigureColumn = [] {
  int column = 0;
  while (column < kColumnCount && !IsFigure(kColumns[column].fill)) ++column;
  return column;
}();

// The name and format headers read the same in both languages.
inline constexpr int kFirstRelabelledColumn = ColumnIndex(Column::Drive);
