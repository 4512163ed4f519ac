#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings/app_settings.h"
#include "survey/table_recorder.h"
#include "survey/usage_totals.h"

struct ReportStyle {
  bool colour = false;
  int barWidth = 40;
};

// The table's columns under their headers, aligned, then a line with the used
// share of all drives as a bar; handed to `write` in pieces of whole lines,
// so that the text of thousands of drives is never held at once.
void WriteTextReport(const TableRecorder& table, const UsageTotals& totals, Language language,
                     const ReportStyle& style,
                     const std::function<void(const std::string&)>& write);

// Per drive its texts, mount point, type and bytes; then the sums and how
// many drives were left out as not readable.
std::string FormatJsonReport(const TableRecorder& table, int unreadable);
