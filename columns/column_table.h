#pragma once

#include <array>
#include <cstdint>

#include "texts/interface_text.h"

// The drive table's columns, in the order every view shows them: the scan,
// the recorder, both windows, the report's text and JSON and the store of
// widths all take them from here.
enum class Column : int { Name, FileSystem, Drive, Total, Used, Free, Count };
inline constexpr int kColumnCount = static_cast<int>(Column::Count);
constexpr int ColumnIndex(Column column) { return static_cast<int>(column); }

enum class ColumnAlignment : std::uint8_t { Left, Centre, Right };

// Which of a drive's size figures a column shows, and sums.
enum class ColumnFigure : std::uint8_t { None, Total, Used, Free };

struct ColumnDefinition {
  InterfaceText header;
  // In pixels at 96 DPI: the width of a first start, and of a column whose
  // width the store lacks.
  std::int16_t defaultWidth;
  ColumnAlignment alignment;
  ColumnFigure figure;
};

inline constexpr std::array<ColumnDefinition, kColumnCount> kColumns = {{
    {InterfaceText::HeaderName, 90, ColumnAlignment::Centre, ColumnFigure::None},
    {InterfaceText::HeaderFormat, 47, ColumnAlignment::Left, ColumnFigure::None},
    {InterfaceText::HeaderDrive, 30, ColumnAlignment::Left, ColumnFigure::None},
    {InterfaceText::HeaderTotal, 48, ColumnAlignment::Right, ColumnFigure::Total},
    {InterfaceText::HeaderUsed, 48, ColumnAlignment::Right, ColumnFigure::Used},
    {InterfaceText::HeaderFree, 48, ColumnAlignment::Right, ColumnFigure::Free},
}};

// The columns that show a figure: how many, and the first of them.
inline constexpr int kFigureColumnCount = [] {
  int count = 0;
  for (const ColumnDefinition& column : kColumns) count += column.figure != ColumnFigure::None;
  return count;
}();
inline constexpr int kFirstFigureColumn = [] {
  int column = 0;
  while (column < kColumnCount && kColumns[column].figure == ColumnFigure::None) ++column;
  return column;
}();

// The name and format headers read the same in both languages.
inline constexpr int kFirstRelabelledColumn = ColumnIndex(Column::Drive);
