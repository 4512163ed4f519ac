/*
 * Checks the order of a drive table's rows for each sort key, upwards and downwards. Small tables
 * are built from Line values through TableOf, SortedRowOrder returns row indexes, and DrivesIn
 * turns these into mounts that can be compared. The sum row has an empty mount, so it shows as ""
 * at the end of each expected list that has one. SortTableRows, which moves the rows themselves,
 * and the mapping of names and columns to keys are tested at the end.
 */
#include "survey/row_order.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAreArray;

// A row as a scan makes it: its cells, and for a drive row the drive kept
// with its counts.
struct Line {
  // In column order: name, file system, mount, then the three figures.
  std::array<std::string, kColumnCount> cells;
  DriveImage image = DriveImage::Fixed;
  // Empty for a drive that gave no figures, and for the sum row.
  std::optional<ClusterCounts> counts;
};

// One-byte sectors in clusters of 1 KiB: the counts are kilobytes.
Line Drive(std::string name, std::string fileSystem, std::string mount,
           std::optional<std::pair<std::uint32_t, std::uint32_t>> totalAndFree) {
  // The figure cells stay empty, so an order by total, used or free can come only from the counts.
  Line line{{name, fileSystem, mount, "", "", ""}, DriveImage::Fixed, std::nullopt};
  if (totalAndFree) {
    // The pair is total then free, but the counts take free before total: {900, 100} becomes
    // {1024, 1, 100, 900}, which makes 800 used.
    line.counts = ClusterCounts{1024, 1, totalAndFree->second, totalAndFree->first};
  }
  return line;
}

// Its figures of 1 are below the total of each drive in Table(), so a sort that read them would
// put this row first when ascending.
Line SumRow() { return {{" ", " ", "", "1", "1", "1"}, DriveImage::Sum, std::nullopt}; }

// The table a scan's host keeps of these rows, each drive by its mount.
TableRecorder TableOf(const std::vector<Line>& lines) {
  TableRecorder table;
  for (const Line& line : lines) {
    // The row count before the insertion is the index of the new last row.
    const int row = static_cast<int>(table.rows.size());
    // This fills column 0 as well, so the loop below starts at 1.
    table.InsertRow(row, line.cells[0], line.image);
    for (int column = 1; column < kColumnCount; ++column) {
      table.SetCell(row, column, line.cells[static_cast<std::size_t>(column)]);
    }
    // The sum row stands for no drive, so it gets cells but no drive answers.
    if (line.image == DriveImage::Sum) continue;
    DriveAnswers answers;
    answers.type = kDriveFixed;
    answers.counts = line.counts;
    table.SetDriveOfRow(row, {line.cells[2], ""}, answers);
  }
  return table;
}

// Names, file systems and mounts that order differently by every key:
// "b" is the largest in total and free, "c" uses most and the largest share.
TableRecorder Table() {
  // The capitals matter: by bytes "C" would come before "a" and "XFS" before "btrfs", while
  // without case the names run a, b, C.
  return TableOf({
      Drive("b", "ext4", "/srv", std::pair{90000, 80000}),  // used 10000, share 0.11
      Drive("C", "XFS", "/", std::pair{20000, 1000}),       // used 19000, share 0.95
      Drive("a", "btrfs", "/home", std::pair{900, 100}),    // used 800, share 0.89
      SumRow(),
  });
}

// Mounts differ within each table here, so a mount tells which row it came from.
std::vector<std::string> DrivesIn(const TableRecorder& table, const std::vector<int>& order) {
  std::vector<std::string> drives;
  for (const int index : order) {
    drives.push_back(table.rows[static_cast<std::size_t>(index)].cells[2]);
  }
  return drives;
}

TEST(RowOrder, EachKeyOrdersItsWayWithTheSumRowLastEitherWay) {
  struct Case {
    SortKey key;
    std::vector<std::string> ascending;
  };
  const Case cases[] = {
      // Texts without regard to case.
      {SortKey::Name, {"/home", "/srv", "/"}},
      {SortKey::Type, {"/home", "/srv", "/"}},
      {SortKey::Drive, {"/", "/home", "/srv"}},
      // Figures as numbers: 900 before 20000 before 90000.
      {SortKey::Total, {"/home", "/", "/srv"}},
      {SortKey::Used, {"/home", "/srv", "/"}},
      {SortKey::Free, {"/home", "/", "/srv"}},
      {SortKey::Usage, {"/srv", "/home", "/"}},
  };
  const auto rows = Table();
  for (const Case& test : cases) {
    // Names the failing key by its number in the enum.
    SCOPED_TRACE(static_cast<int>(test.key));
    std::vector<std::string> expected = test.ascending;
    // Added after the drives here and again after the reversal below. Reversing the finished list
    // would put the sum row first.
    expected.push_back("");
    EXPECT_THAT(DrivesIn(rows, SortedRowOrder(rows, test.key, false)), ElementsAreArray(expected));
    // A plain reversal is right only because no two drives of this table tie on a key.
    std::vector<std::string> reversed(test.ascending.rbegin(), test.ascending.rend());
    reversed.push_back("");
    EXPECT_THAT(DrivesIn(rows, SortedRowOrder(rows, test.key, true)), ElementsAreArray(reversed));
  }
}

TEST(RowOrder, TiesKeepTheTableOrderInBothDirections) {
  // All names are empty, and each drive uses 4000: 5000 - 1000 and 9000 - 5000.
  const TableRecorder rows = TableOf({
      Drive("", "ext4", "/1", std::pair{5000, 1000}),
      Drive("", "EXT4", "/2", std::pair{9000, 5000}),
      Drive("", "ext4", "/3", std::pair{5000, 1000}),
      SumRow(),
  });
  // The order must be the same both ways, so a descending sort cannot be an ascending one turned
  // round.
  for (const bool descending : {false, true}) {
    EXPECT_THAT(DrivesIn(rows, SortedRowOrder(rows, SortKey::Name, descending)),
                ElementsAreArray({"/1", "/2", "/3", ""}));
    EXPECT_THAT(DrivesIn(rows, SortedRowOrder(rows, SortKey::Used, descending)),
                ElementsAreArray({"/1", "/2", "/3", ""}));
  }
  // Equal when ASCII case is set aside, then by their bytes.
  const TableRecorder cased = TableOf({
      Drive("x", "ext4", "/1", std::nullopt),
      Drive("x", "EXT4", "/2", std::nullopt),
      Drive("x", "Ext3", "/3", std::nullopt),
  });
  // "Ext3" comes first because 3 is below 4 once case is ignored. "EXT4" then precedes "ext4"
  // because E has the smaller byte.
  EXPECT_THAT(DrivesIn(cased, SortedRowOrder(cased, SortKey::Type, false)),
              ElementsAreArray({"/3", "/2", "/1"}));
}

TEST(RowOrder, DrivesWithoutFiguresComeAfterThoseWithFiguresEitherWay) {
  TableRecorder rows = TableOf({
      Drive("", "nfs", "/dead", std::nullopt),
      SumRow(),
      Drive("", "ext4", "/small", std::pair{10, 5}),
      Drive("", "nfs", "/gone", std::nullopt),
      Drive("", "ext4", "/large", std::pair{10000, 0}),
      // A drive of no size uses no share of it.
      Drive("", "tmpfs", "/empty", std::pair{0, 0}),
  });
  // The shares are 0, 0.5 and 1. The two drives without counts keep their table order, and the sum
  // row goes last from the middle of the table.
  EXPECT_THAT(DrivesIn(rows, SortedRowOrder(rows, SortKey::Usage, false)),
              ElementsAreArray({"/empty", "/small", "/large", "/dead", "/gone", ""}));
  EXPECT_THAT(DrivesIn(rows, SortedRowOrder(rows, SortKey::Total, true)),
              ElementsAreArray({"/large", "/small", "/empty", "/dead", "/gone", ""}));

  SortTableRows(rows, SortKey::Total, false);
  std::vector<std::string> drives;
  // Asks for the drive kept with each row and not for its mount cell, so it shows that the drive
  // moved along with the row.
  for (const auto& row : rows.rows) drives.push_back(rows.DriveOf(row).name);
  EXPECT_THAT(drives, ElementsAreArray({"/empty", "/small", "/large", "/dead", "/gone", ""}));
}

TEST(RowOrder, KeysAreNamedInLowerCase) {
  const std::pair<const char*, std::optional<SortKey>> cases[] = {
      {"name", SortKey::Name},   {"type", SortKey::Type}, {"drive", SortKey::Drive},
      {"total", SortKey::Total}, {"used", SortKey::Used}, {"free", SortKey::Free},
      {"usage", SortKey::Usage}, {"Name", std::nullopt},  {"", std::nullopt},
      {"size", std::nullopt},    {"used ", std::nullopt},
  };
  // The whole text must match, case and blanks included: "Name" and "used " give no key.
  for (const auto& [name, key] : cases) EXPECT_EQ(SortKeyNamed(name), key) << name;
}

TEST(RowOrder, EachColumnSortsByItsOwnKey) {
  // The names differ in one place, where the file system column sorts by Type. Usage is a key that
  // none of these columns gives.
  EXPECT_EQ(SortKeyOfColumn(Column::Name), SortKey::Name);
  EXPECT_EQ(SortKeyOfColumn(Column::FileSystem), SortKey::Type);
  EXPECT_EQ(SortKeyOfColumn(Column::Drive), SortKey::Drive);
  EXPECT_EQ(SortKeyOfColumn(Column::Total), SortKey::Total);
  EXPECT_EQ(SortKeyOfColumn(Column::Used), SortKey::Used);
  EXPECT_EQ(SortKeyOfColumn(Column::Free), SortKey::Free);
}

}  // namespace
