#pragma once

#include <array>
#include <string>
#include <vector>

#include "survey/scan_host.h"

// A drive table as the window's list holds it, and a log of what the scan
// asked of the window, in order.
class FakeScanHost : public ScanHost {
 public:
  struct Row {
    std::array<std::string, 6> cells;
    DriveImage image = DriveImage::Unrecognised;
  };

  std::vector<Row> rows;
  std::vector<std::string> log;

  void ShowStatus(const char* text) override { log.push_back(std::string("status ") + text); }
  void SaveColumnWidths() override { log.push_back("save widths"); }
  void DeleteAllRows() override {
    rows.clear();
    log.push_back("delete rows");
  }
  void InsertRow(int row, const std::string& name, DriveImage image) override {
    Row inserted;
    inserted.cells[0] = name;
    inserted.image = image;
    rows.insert(rows.begin() + row, inserted);
  }
  void SetCell(int row, int column, const std::string& text) override {
    rows.at(row).cells.at(column) = text;
  }
  void ShowMessage(const char* text) override { log.push_back(std::string("message ") + text); }
  void RepaintWindow() override { log.push_back("repaint"); }
};
