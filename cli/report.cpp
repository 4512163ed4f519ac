#include "cli/report.h"

#include <algorithm>
#include <cstdio>

#include "settings/interface_text.h"

namespace {

constexpr InterfaceText kHeaders[kColumnCount] = {
    InterfaceText::HeaderName,  InterfaceText::HeaderFormat, InterfaceText::HeaderDrive,
    InterfaceText::HeaderTotal, InterfaceText::HeaderUsed,   InterfaceText::HeaderFree};
constexpr int kFirstFigureColumn = 3;

std::string Padded(const std::string& text, std::size_t width, bool right) {
  const std::string padding(width - std::min(width, DisplayWidth(text)), ' ');
  return right ? padding + text : text + padding;
}

std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof(escape), "\\u%04x", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

const char* TypeName(std::uint32_t type) {
  switch (type) {
    case kDriveRemovable:
      return "removable";
    case kDriveFixed:
      return "fixed";
    case kDriveRemote:
      return "network";
    case kDriveCdRom:
      return "cdrom";
    case kDriveRamDisk:
      return "ramdisk";
    default:
      return "unknown";
  }
}

}  // namespace

void ReportTable::InsertRow(int row, const std::string& name, DriveImage image) {
  Row inserted;
  inserted.cells[0] = name;
  inserted.image = image;
  rows.insert(rows.begin() + row, inserted);
}

void ReportTable::SetCell(int row, int column, const std::string& text) {
  rows.at(static_cast<std::size_t>(row)).cells.at(static_cast<std::size_t>(column)) = text;
}

std::size_t DisplayWidth(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string FormatTextReport(const ReportTable& table, const UsageTotals& totals,
                             std::int32_t english, const ReportStyle& style) {
  std::array<std::size_t, kColumnCount> widths{};
  for (int column = 0; column < kColumnCount; ++column) {
    widths[column] = DisplayWidth(LookupText(kHeaders[column], english));
    for (const auto& row : table.rows) {
      widths[column] = std::max(widths[column], DisplayWidth(row.cells[column]));
    }
  }
  const auto line = [&](const auto& cellOf) {
    std::string text;
    for (int column = 0; column < kColumnCount; ++column) {
      if (column > 0) text += "  ";
      text += Padded(cellOf(column), widths[column], column >= kFirstFigureColumn);
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text + "\n";
  };
  std::string report =
      line([&](int column) { return std::string(LookupText(kHeaders[column], english)); });
  for (const auto& row : table.rows) {
    report += line([&](int column) { return row.cells[column]; });
  }

  const std::int64_t total = std::max<std::int64_t>(totals.totalMB, 0);
  const std::int64_t used = std::clamp<std::int64_t>(totals.usedMB, 0, total);
  const int usedCells = total > 0 ? static_cast<int>(used * style.barWidth / total) : 0;
  const int percent = total > 0 ? static_cast<int>(used * 100 / total) : 0;
  // Red and green cells on a colour terminal, '#' and '-' in plain text.
  report += '\n';
  report += LookupText(InterfaceText::HeaderUsed, english);
  report += style.colour ? " \x1b[41m" : " [";
  report.append(static_cast<std::size_t>(usedCells), style.colour ? ' ' : '#');
  report += style.colour ? "\x1b[42m" : "";
  report.append(static_cast<std::size_t>(style.barWidth - usedCells), style.colour ? ' ' : '-');
  report += style.colour ? "\x1b[0m " : "] ";
  report += std::to_string(percent);
  report += " %\n";
  return report;
}

std::string FormatJsonReport(const ReportTable& table, const LinuxDriveQueries& drives,
                             const AppSettings& settings) {
  std::vector<const LinuxDrive*> scanned;
  for (const LinuxDrive& drive : drives.Selection().drives) {
    if (settings.floppies == 1 || drive.letter >= 'C') scanned.push_back(&drive);
  }
  std::string json = "{\n  \"drives\": [";
  const std::size_t driveRows = table.rows.empty() ? 0 : table.rows.size() - 1;
  for (std::size_t i = 0; i < driveRows && i < scanned.size(); ++i) {
    const auto& cells = table.rows[i].cells;
    const LinuxDrive& drive = *scanned[i];
    // Bytes as the file system counts them; used is total less available, as in the table.
    std::string total = "null", used = "null", available = "null";
    if (const auto& space = drives.SpaceOf(drive.letter)) {
      const std::uint64_t fragment = space->f_frsize != 0 ? space->f_frsize : space->f_bsize;
      total = std::to_string(std::uint64_t{space->f_blocks} * fragment);
      used = std::to_string((std::uint64_t{space->f_blocks} - space->f_bavail) * fragment);
      available = std::to_string(std::uint64_t{space->f_bavail} * fragment);
    }
    json += std::string(i == 0 ? "\n" : ",\n") + "    {\"name\": " + JsonString(cells[0]) +
            ", \"fileSystem\": " + JsonString(cells[1]) + ", \"drive\": " + JsonString(cells[2]) +
            ", \"mountPoint\": " + JsonString(drive.mount.target) + ", \"type\": \"" +
            TypeName(drive.type) + "\", \"totalBytes\": " + total + ", \"usedBytes\": " + used +
            ", \"freeBytes\": " + available + ", \"total\": " + JsonString(cells[3]) +
            ", \"used\": " + JsonString(cells[4]) + ", \"free\": " + JsonString(cells[5]) + "}";
  }
  json += driveRows > 0 ? "\n  ],\n" : "],\n";
  if (!table.rows.empty()) {
    const auto& sums = table.rows.back().cells;
    json += "  \"sums\": {\"totalMB\": " + sums[3] + ", \"usedMB\": " + sums[4] +
            ", \"freeMB\": " + sums[5] + "},\n";
  }
  json += "  \"leftOut\": " + std::to_string(drives.Selection().leftOut) + "\n}\n";
  return json;
}
