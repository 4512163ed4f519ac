#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/type_selection.h"
#include "survey/row_order.h"

// The report's command line.
struct ReportOptions {
  bool json = false;
  bool english = false;
  bool floppies = false;
  bool unc = false;
  bool help = false;
  bool version = false;
  TypeSelection types;
  // The rows in this order, the sum row last; none: the table's order.
  std::optional<SortKey> sort;
  // The file systems of these only, each once.
  std::vector<std::string> paths;
};

// The options of `argc` and `argv`, or nothing, with the one line that says
// what is wrong in `error`.
std::optional<ReportOptions> ParseReportOptions(int argc, char** argv, std::string& error);
