#include "cli/report.h"

#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "cli/type_selection.h"
#include "settings/column_table.h"
#include "texts/interface_text.h"

namespace {

std::string Padded(const std::string& text, std::size_t width, bool right) {
  const std::string padding(width - std::min(width, DisplayWidth(text)), ' ');
  return right ? padding + text : text + padding;
}

// The length of the UTF-8 character at `i`, 0 where the bytes are none
// (a stray continuation, a cut or overlong sequence, a surrogate).
std::size_t CharacterLength(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = byte(i + k);
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

// C1 controls (U+0080 to U+009F), and the bidi embeddings, overrides
// (U+202A to U+202E) and isolates (U+2066 to U+2069), which reorder what
// follows them on the line.
bool IsHiddenControl(const std::string& text, std::size_t i, std::size_t length) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  if (length == 2) return byte(i) == 0xC2 && byte(i + 1) <= 0x9F;
  if (length != 3 || byte(i) != 0xE2) return false;
  return (byte(i + 1) == 0x80 && byte(i + 2) >= 0xAA && byte(i + 2) <= 0xAE) ||
         (byte(i + 1) == 0x81 && byte(i + 2) >= 0xA6 && byte(i + 2) <= 0xA9);
}

// A cell as a terminal may show it: a name can neither recolour the
// terminal, nor shift, split or reorder a row. Tab, newline and the
// backslash become "\t", "\n" and "\\"; each byte of other controls (C0,
// DEL, C1, the bidi controls) and each byte that is no UTF-8 becomes a
// backslash and three octal digits.
std::string TerminalSafe(const std::string& text) {
  std::string safe;
  const auto escape = [&](std::size_t from, std::size_t count) {
    for (std::size_t j = from; j < from + count; ++j) {
      char octal[8];
      std::snprintf(octal, sizeof(octal), "\\%03o", static_cast<unsigned char>(text[j]));
      safe += octal;
    }
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = CharacterLength(text, i);
    if (byte == '\t') {
      safe += "\\t";
    } else if (byte == '\n') {
      safe += "\\n";
    } else if (byte == '\\') {
      safe += "\\\\";
    } else if (length == 0) {
      escape(i, 1);
    } else if (byte < 0x20 || byte == 0x7F || IsHiddenControl(text, i, length)) {
      escape(i, length);
    } else {
      safe.append(text, i, length);
    }
    i += length == 0 ? 1 : length;
  }
  return safe;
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

// A cell's key in the JSON; with no default, a new column does not compile
// without its key.
const char* JsonName(Column column) {
  switch (column) {
    case Column::Name:
      return "name";
    case Column::FileSystem:
      return "fileSystem";
    case Column::Drive:
      return "drive";
    case Column::Total:
      return "total";
    case Column::Used:
      return "used";
    case Column::Free:
      return "free";
    case Column::Count:
      break;
  }
  return "";
}

}  // namespace

std::size_t DisplayWidth(const std::string& text) {
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return text.size();
  }
#ifdef _WIN32
  // Cells of the UTF-8 characters: two for the East Asian wide ranges, none
  // for combining marks, one for the rest (a byte that is no character too).
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = CharacterLength(text, i);
    if (length == 0) {
      ++width;
      ++i;
      continue;
    }
    std::uint32_t code =
        static_cast<unsigned char>(text[i]) & (length == 1 ? 0x7F : 0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    const bool combining = code >= 0x300 && code <= 0x36F;
    const bool wide = (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
                      (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
                      (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
                      (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x20000 && code <= 0x3FFFD);
    width += combining ? 0 : (wide ? 2 : 1);
    i += length;
  }
  return width;
#else
  // The C library's character widths (East Asian wide and fullwidth take
  // two cells, combining marks none), in a UTF-8 locale made only when a
  // text needs it; a byte that is no character takes one cell.
  static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (utf8 == nullptr) return text.size();
  const locale_t previous = ::uselocale(utf8);
  std::size_t width = 0;
  std::mbstate_t state{};
  for (std::size_t i = 0; i < text.size();) {
    wchar_t character = 0;
    const std::size_t length = std::mbrtowc(&character, text.data() + i, text.size() - i, &state);
    if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2) ||
        length == 0) {
      state = {};
      ++width;
      ++i;
      continue;
    }
    const int cells = ::wcwidth(character);
    width += cells > 0 ? static_cast<std::size_t>(cells) : 0;
    i += length;
  }
  ::uselocale(previous);
  return width;
#endif
}

std::string FormatTextReport(const TableRecorder& table, const UsageTotals& totals,
                             Language language, const ReportStyle& style) {
  std::vector<std::array<std::string, kColumnCount>> cells;
  for (const auto& row : table.rows) {
    auto& shown = cells.emplace_back();
    for (int column = 0; column < kColumnCount; ++column) {
      shown[column] = TerminalSafe(row.cells[column]);
    }
  }
  std::array<std::size_t, kColumnCount> widths{};
  for (int column = 0; column < kColumnCount; ++column) {
    widths[column] = DisplayWidth(LookupText(kColumns[column].header, language));
    for (const auto& row : cells)
      widths[column] = std::max(widths[column], DisplayWidth(row[column]));
  }
  const auto line = [&](const auto& cellOf) {
    std::string text;
    for (int column = 0; column < kColumnCount; ++column) {
      if (column > 0) text += "  ";
      text += Padded(cellOf(column), widths[column],
                     kColumns[column].alignment == ColumnAlignment::Right);
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text + "\n";
  };
  std::string report =
      line([&](int column) { return std::string(LookupText(kColumns[column].header, language)); });
  for (const auto& row : cells) {
    report += line([&](int column) { return row[column]; });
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
  return report;
}

std::string FormatJsonReport(const TableRecorder& table, int unreadable) {
  using Json = nlohmann::ordered_json;
  Json report = {{"drives", Json::array()}};
  const std::size_t driveRows = table.rows.empty() ? 0 : table.rows.size() - 1;
  for (std::size_t i = 0; i < driveRows; ++i) {
    const TableRecorder::Row& row = table.rows[i];
    const auto& cells = row.cells;
    const auto cell = [&cells](Column column) {
      return std::pair{JsonName(column), cells[ColumnIndex(column)]};
    };
    Json entry = {cell(Column::Name),
                  cell(Column::FileSystem),
                  cell(Column::Drive),
                  {"mountPoint", row.driveName},
                  {"type", DriveKindName(row.answers.type)},
                  {"totalBytes", nullptr},
                  {"usedBytes", nullptr},
                  {"freeBytes", nullptr}};
    // Bytes of the counts the table's figures come from; used is total less
    // free, as in the table.
    if (const auto& counts = row.answers.counts) {
      const std::uint32_t freeClusters = std::min(counts->freeClusters, counts->totalClusters);
      entry["totalBytes"] = BytesOf(counts->totalClusters, *counts);
      entry["usedBytes"] = BytesOf(counts->totalClusters - freeClusters, *counts);
      entry["freeBytes"] = BytesOf(freeClusters, *counts);
    }
    for (int column = 0; column < kColumnCount; ++column) {
      if (kColumns[column].figure != ColumnFigure::None)
        entry[JsonName(static_cast<Column>(column))] = cells[column];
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
      if (kColumns[column].figure != ColumnFigure::None) {
        report["sums"][std::string(JsonName(static_cast<Column>(column))) + "MB"] =
            number(sums[column]);
      }
    }
  }
  report["unreadable"] = unreadable;
  // Texts that are no valid UTF-8 keep their valid parts; each invalid byte
  // becomes U+FFFD, so the document is always valid JSON.
  return report.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}
