#pragma once

#include <string>
#include <vector>

#include "survey/table_recorder.h"

// The drive table a scan makes, and a log of what the scan asked of the
// window, in order.
class FakeScanHost : public TableRecorder {
 public:
  std::vector<std::string> log;

  void ShowStatus(const char* text) override { log.push_back(std::string("status ") + text); }
  void SaveColumnWidthsAndWindowSize() override { log.push_back("save widths"); }
  void DeleteAllRows() override {
    TableRecorder::DeleteAllRows();
    log.push_back("delete rows");
  }
  void ShowMessage(const char* text) override { log.push_back(std::string("message ") + text); }
  void RepaintWindow() override { log.push_back("repaint"); }
};
