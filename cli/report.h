#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/app_settings.h"
#include "survey/scan_host.h"
#include "survey/usage_totals.h"

// The drive table as the scan fills it, for printing.
class ReportTable : public ScanHost {
 public:
  struct Row {
    std::array<std::string, 6> cells;
    DriveImage image = DriveImage::Unrecognised;
    // For drive rows: the drive's own name (a mount point) and its answers.
    std::string driveName;
    DriveAnswers answers;
  };

  std::vector<Row> rows;
  std::vector<std::string> messages;

  void ShowStatus(const char*) override {}
  void SaveColumnWidths() override {}
  void DeleteAllRows() override { rows.clear(); }
  void InsertRow(int row, const std::string& name, DriveImage image) override;
  void SetCell(int row, int column, const std::string& text) override;
  void ShowMessage(const char* text) override { messages.emplace_back(text); }
  void RepaintWindow() override {}
  void DriveOfRow(int row, const std::string& name, const DriveAnswers& answers) override;
};

struct ReportStyle {
  bool colour = false;
  int barWidth = 40;
};

// The six columns under their headers, aligned, then a line with the used
// share of all drives as a bar.
std::string FormatTextReport(const ReportTable& table, const UsageTotals& totals,
                             std::int32_t english, const ReportStyle& style);

// Per drive its texts, mount point, type and bytes; then the sums and how
// many drives were left out.
std::string FormatJsonReport(const ReportTable& table, int leftOut);

// Terminal cells a UTF-8 text takes: two for a wide character, none for a
// combining mark, one for anything else.
std::size_t DisplayWidth(const std::string& text);
