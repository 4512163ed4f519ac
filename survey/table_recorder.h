#pragma once

#include <array>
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
  struct Row {
    std::array<std::string, kColumnCount> cells;
    DriveImage image = DriveImage::Unrecognised;
    // For drive rows, where the host keeps them: the drive's own name (a
    // mount point), its source, its kind (a DriveTypeCode) and its counts
    // where its size query answered. The rest of its answers is in the
    // cells: at thousands of drives a copy of them costs more than the cells.
    std::string driveName;
    std::string driveSource;
    std::uint32_t type = kDriveUnknown;
    std::optional<ClusterCounts> counts;
  };

  std::vector<Row> rows;
  std::vector<std::string> messages;
  // False for a host that shows only the cells: the rows then keep no
  // drive's name, source or answers.
  bool keepsDrives = true;

  void ShowStatus(const char*) override {}
  void SaveColumnWidthsAndWindowSize() override {}
  void DeleteAllRows() override { rows.clear(); }
  void ExpectRows(std::size_t count) override { rows.reserve(count); }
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
    Row& drive = rows.at(static_cast<std::size_t>(row));
    drive.driveName = std::move(identity.name);
    drive.driveSource = std::move(identity.source);
    drive.type = answers.type;
    drive.counts = answers.counts;
  }
};
