#include "cli/report.h"

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "cli/type_selection.h"
#include "columns/column_table.h"
#include "texts/display_width.h"
#include "texts/interface_text.h"
#include "texts/shown_name.h"

namespace {

// A cell as the terminal shows it, and its width; most cells are shown as
// they are, without a copy.
template <typename Use>
auto WithShownCell(const std::string& cell, const Use& use) {
  if (ShownAsItIs(cell)) return use(cell, cell.size());
  const std::string shown = ShownName(cell, NameView::Terminal);
  return use(shown, DisplayWidth(shown));
}

void AppendPadded(std::string& out, std::string_view text, std::size_t textWidth, std::size_t width,
                  bool right) {
  const std::size_t padding = width - std::min(width, textWidth);
  if (right) out.append(padding, ' ');
  out += text;
  if (!right) out.append(padding, ' ');
}

// The bytes of `clusters` clusters of the counts: exact below 2^64, past
// that the nearest floating-point number.
nlohmann::ordered_json BytesOf(std::uint32_t clusters, const ClusterCounts& counts) {
  std::uint64_t cluster = 0;
  std::uint64_t bytes = 0;
  if (!__builtin_mul_overflow(std::uint64_t{counts.sectorsPerCluster}, counts.bytesPerSector,
                              &cluster) &&
      !__builtin_mul_overflow(cluster, std::uint64_t{clusters}, &bytes)) {
    return bytes;
  }
  return static_cast<double>(clusters) * counts.sectorsPerCluster * counts.bytesPerSector;
}

}  // namespace

void WriteTextReport(const TableRecorder& table, const UsageTotals& totals, Language language,
                     const ReportStyle& style,
                     const std::function<void(const std::string&)>& write) {
  // The shown cells are made again for their lines rather than held: at
  // thousands of drives a copy of the table costs more than that.
  std::array<std::size_t, kColumnCount> widths{};
  for (int column = 0; column < kColumnCount; ++column) {
    widths[column] = DisplayWidth(LookupText(kColumns[column].header, language));
  }
  for (const auto& row : table.rows) {
    for (int column = 0; column < kColumnCount; ++column) {
      widths[column] = std::max(
          widths[column], WithShownCell(row.cells[column],
                                        [](std::string_view, std::size_t width) { return width; }));
    }
  }
  // One piece's room, made once and used again for every piece: fresh
  // pages cost more than the lines written into them.
  constexpr std::size_t kPiece = 64 * 1024;
  std::string report;
  report.reserve(kPiece);
  const auto line = [&](const auto& appendCell) {
    for (int column = 0; column < kColumnCount; ++column) {
      if (column > 0) report += "  ";
      appendCell(column, widths[column],
                 kColumns[column].alignments.textReport == ColumnAlignment::Right);
    }
    report.erase(report.find_last_not_of(' ') + 1);
    report += '\n';
    // Handed on once half full, so that a line rarely finds too little room.
    if (report.size() >= kPiece / 2) {
      write(report);
      report.clear();
    }
  };
  line([&](int column, std::size_t width, bool right) {
    const std::string_view header = LookupText(kColumns[column].header, language);
    AppendPadded(report, header, DisplayWidth(header), width, right);
  });
  for (const auto& row : table.rows) {
    line([&](int column, std::size_t width, bool right) {
      WithShownCell(row.cells[column], [&](std::string_view shown, std::size_t shownWidth) {
        AppendPadded(report, shown, shownWidth, width, right);
      });
    });
  }

  const std::int64_t total = std::max<std::int64_t>(totals.totalMB, 0);
  const std::int64_t used = std::clamp<std::int64_t>(totals.usedMB, 0, total);
  const int usedCells = total > 0 ? static_cast<int>(used * style.barWidth / total) : 0;
  const int percent = total > 0 ? static_cast<int>(used * 100 / total) : 0;
  // Red and green cells on a colour terminal, '#' and '-' in plain text.
  report += '\n';
  report += LookupText(InterfaceText::HeaderUsed, language);
  report += style.colour ? " \x1b[41m" : " [";
  report.append(static_cast<std::size_t>(usedCells), style.colour ? ' ' : '#');
  report += style.colour ? "\x1b[42m" : "";
  report.append(static_cast<std::size_t>(style.barWidth - usedCells), style.colour ? ' ' : '-');
  report += style.colour ? "\x1b[0m " : "] ";
  report += std::to_string(percent);
  report += " %\n";
  write(report);
}

std::string FormatJsonReport(const TableRecorder& table, int unreadable) {
  using Json = nlohmann::ordered_json;
  Json report = {{"drives", Json::array()}};
  const std::size_t driveRows = table.rows.empty() ? 0 : table.rows.size() - 1;
  for (std::size_t i = 0; i < driveRows; ++i) {
    const TableRecorder::Row& row = table.rows[i];
    const auto& cells = row.cells;
    // The text cells, what the drive is, its bytes, then the figure cells.
    Json entry = Json::object();
    for (int column = 0; column < kColumnCount; ++column) {
      if (!IsFigure(kColumns[column].fill)) entry[kColumns[column].jsonKey] = cells[column];
    }
    const TableRecorder::KeptDrive& drive = table.DriveOf(row);
    entry["mountPoint"] = drive.name;
    entry["type"] = DriveKindName(drive.type);
    entry["totalBytes"] = nullptr;
    entry["usedBytes"] = nullptr;
    entry["freeBytes"] = nullptr;
    // Bytes of the counts the table's figures come from; used is total less
    // free, as in the table.
    if (const auto& counts = drive.counts) {
      const std::uint32_t freeClusters = std::min(counts->freeClusters, counts->totalClusters);
      entry["totalBytes"] = BytesOf(counts->totalClusters, *counts);
      entry["usedBytes"] = BytesOf(counts->totalClusters - freeClusters, *counts);
      entry["freeBytes"] = BytesOf(freeClusters, *counts);
    }
    for (int column = 0; column < kColumnCount; ++column) {
      if (IsFigure(kColumns[column].fill)) entry[kColumns[column].jsonKey] = cells[column];
    }
    report["drives"].push_back(std::move(entry));
  }
  if (!table.rows.empty()) {
    const auto& sums = table.rows.back().cells;
    const auto number = [](const std::string& text) {
      return std::strtoll(text.c_str(), nullptr, 10);
    };
    report["sums"] = Json::object();
    for (int column = 0; column < kColumnCount; ++column) {
      if (IsFigure(kColumns[column].fill))
        report["sums"][kColumns[column].jsonSumKey] = number(sums[column]);
    }
  }
  report["unreadable"] = unreadable;
  // Texts that are no valid UTF-8 keep their valid parts; each invalid byte
  // becomes U+FFFD, so the document is always valid JSON.
  return report.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}
