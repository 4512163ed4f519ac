#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "columns/column_table.h"
#include "survey/scan_host.h"

// A scan's host that keeps the drive table as a window's list would hold it,
// with each drive row's answers, and the texts of the message boxes; for the
// console report and the tests.
class TableRecorder : public ScanHost {
 public:
  // A drive row's drive, where the host keeps it: its own name (a mount
  // point), its source, its kind (a DriveTypeCode) and its counts where its
  // size query answered. The rest of its answers is in the cells: at
  // thousands of drives a copy of them costs more than the cells.
  struct KeptDrive {
    std::string name;
    std::string source;
    std::uint32_t type = kDriveUnknown;
    std::optional<ClusterCounts> counts;
  };
  static constexpr std::uint32_t kNoDrive = UINT32_MAX;
  struct Row {
    std::array<std::string, kColumnCount> cells;
    DriveImage image = DriveImage::Unrecognised;
    // Its drive's place in `drives`; kNoDrive for the sum row and for every
    // row of a host that keeps no drives.
    std::uint32_t drive = kNoDrive;
  };

  std::vector<Row> rows;
  // Apart from the rows, in the order they were kept: the rows of a host
  // that shows only the cells have no room for them, and their pages are
  // the largest part of its memory.
  std::vector<KeptDrive> drives;
  std::vector<std::string> messages;
  // False for a host that shows only the cells: it keeps no drive's name,
  // source or answers.
  bool keepsDrives = true;

  // The drive of a row; for a row without one, a drive of no name, source,
  // kind or counts.
  const KeptDrive& DriveOf(const Row& row) const {
    static const KeptDrive none;
    return row.drive < drives.size() ? drives[row.drive] : none;
  }

  void ShowStatus(const char*) override {}
  void SaveColumnWidthsAndWindowSize() override {}
  void DeleteAllRows() override {
    rows.clear();
    drives.clear();
  }
  void ExpectRows(std::size_t count) override {
    rows.reserve(count);
    if (keepsDrives) drives.reserve(count);
  }
  void InsertRow(int row, const std::string& name, DriveImage image) override {
    // Made in its place: a scan adds every row at the end.
    Row& inserted = *rows.emplace(rows.begin() + row);
    inserted.cells[0] = name;
    inserted.image = image;
  }
  void SetCell(int row, int column, const std::string& text) override {
    rows.at(static_cast<std::size_t>(row)).cells.at(static_cast<std::size_t>(column)) = text;
  }
  void ShowMessage(const char* text) override { messages.emplace_back(text); }
  void RepaintWindow() override {}
  void SetDriveOfRow(int row, DriveIdentity identity, DriveAnswers answers) override {
    if (!keepsDrives) return;
    rows.at(static_cast<std::size_t>(row)).drive = static_cast<std::uint32_t>(drives.size());
    drives.push_back(
        {std::move(identity.name), std::move(identity.source), answers.type, answers.counts});
  }
};
