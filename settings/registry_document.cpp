/*
 * Reads the bytes of a registry export file into sections and values, and writes them back with
 * some values changed. Parsing splits the bytes into physical lines, joins continued hex lines
 * into logical ones, and records for each the byte range it came from. Reading a section goes over
 * these logical lines; writing copies the untouched ones byte for byte from their ranges and
 * formats the new ones alone. The ranges are offsets into the document's own bytes, so bytes and
 * lines must stay together. Lines of a UTF-16 file are held as UTF-8 in between.
 */
#include "settings/registry_document.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include "settings/registry.h"

namespace {

constexpr const char* kHeader4 = "REGEDIT4";
constexpr const char* kHeader5 = "Windows Registry Editor Version 5.00";
constexpr std::uint32_t kStringTypes[] = {1, 2, 7};  // REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ

// Decides whose data change width in a version 5 file: two bytes per character in the file, one
// byte in memory.
bool IsStringType(std::uint32_t type) {
  for (std::uint32_t string : kStringTypes) {
    if (type == string) return true;
  }
  return false;
}

// Six bits go into each byte after the first: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& text, std::uint32_t code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | code >> 6);
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | code >> 12);
    text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | code >> 18);
    text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16LE (after its byte order mark) as UTF-8; an unpaired surrogate
// becomes U+FFFD.
std::string Utf8OfUtf16(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() / 2);
  const auto unit = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]) |
                                      static_cast<unsigned char>(bytes[i + 1]) << 8);
  };
  // A single byte left over at the end forms no code unit and is passed over.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    std::uint32_t code = unit(i);
    if (code >= 0xD800 && code <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 &&
        unit(i + 2) <= 0xDFFF) {
      // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; the extra step then skips the
      // second half.
      code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;
    }
    AppendUtf8(text, code);
  }
  return text;
}

// UTF-8 text as UTF-16LE; a byte that is no UTF-8 stands for itself.
std::string Utf16OfUtf8(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  const auto unit = [&](std::uint32_t code) {
    bytes += static_cast<char>(code & 0xFF);
    bytes += static_cast<char>(code >> 8);
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80    ? 1
                         : lead >= 0xF0 ? 4
                         : lead >= 0xE0 ? 3
                         : lead >= 0xC0 ? 2
                                        : 0;
    // A byte that cannot lead, or a sequence longer than the rest of the text, gives up one byte
    // here, and the next is looked at afresh.
    if (length == 0 || i + length > text.size()) {
      unit(lead);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's own bits: for a length of 3 it is 0xFF >> 4 = 0x0F, which
    // turns E2 into 2.
    std::uint32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
      code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    if (code >= 0x10000) {
      unit(0xD800 + ((code - 0x10000) >> 10));
      unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      unit(code);
    }
    i += length;
  }
  return bytes;
}

// Key names compare without regard to ASCII case, as the "C" locale's
// tolower does, without its call per character.
bool SameSection(const std::string& a, const std::string& b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
           return x == y || lower(x) == lower(y);
         });
}

// Takes bytes of one or two hex digits between commas, with blanks around them: "1, 0a" gives 01
// 0a, while "123" fails, as the 3 stands where a comma must. Blank text gives an empty list, which
// is a valid value without data and not the null of a failure.
std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i == text.size()) break;
    std::size_t digits = 0;
    unsigned value = 0;
    while (i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])) && digits < 2) {
      value = value * 16 + static_cast<unsigned>(std::stoi(std::string(1, text[i]), nullptr, 16));
      ++i;
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(value));
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size()) {
      if (text[i] != ',') return std::nullopt;
      ++i;
    }
  }
  return bytes;
}

// `"name"=data` with data "text", dword:N, hex:bytes or hex(T):bytes.
bool ParseValueLine(const std::string& text, std::string& name, StoredValue& value) {
  // The result alone tells whether the line is a value: on failure `name` and `value` may already
  // be partly filled.
  if (text.empty() || text[0] != '"') return false;
  std::size_t i = 1;
  name.clear();
  for (; i < text.size() && text[i] != '"'; ++i) {
    // A backslash makes the next character literal, so an escaped quote does not end the name.
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    name += text[i];
  }
  // The closing quote must be followed directly by the equals sign; the length tests come first,
  // so that the index stays inside the text.
  if (i >= text.size() || i + 1 >= text.size() || text[i + 1] != '=') return false;
  const std::string_view data = std::string_view(text).substr(i + 2);
  if (data.rfind("dword:", 0) == 0) {
    const std::string_view digits = data.substr(6);
    // Eight hex digits fill 32 bits exactly, so the sum below cannot overflow.
    if (digits.empty() || digits.size() > 8) return false;
    std::uint32_t number = 0;
    for (char c : digits) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
      number = number * 16 + static_cast<std::uint32_t>(std::stoi(std::string(1, c), nullptr, 16));
    }
    value.type = kRegistryDword;
    // Lowest byte first, as the registry holds a number: 12345678 is stored as 78 56 34 12.
    value.data = {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
                  static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)};
    return true;
  }
  std::string_view bytes;
  if (data.rfind("hex:", 0) == 0) {
    value.type = 3;  // REG_BINARY
    bytes = data.substr(4);
  } else if (data.rfind("hex(", 0) == 0) {
    const std::size_t close = data.find("):");
    // The type's digits start at index 4, so a bracket closing there encloses no type.
    if (close == std::string_view::npos || close == 4) return false;
    const std::string type(data.substr(4, close - 4));
    char* end = nullptr;
    value.type = static_cast<std::uint32_t>(std::strtoul(type.c_str(), &end, 16));
    if (*end != '\0') return false;
    bytes = data.substr(close + 2);
  } else if (data.size() >= 2 && data.front() == '"' && data.back() == '"') {
    value.type = kRegistryString;
    value.data.clear();
    for (std::size_t j = 1; j + 1 < data.size(); ++j) {
      // The bound keeps an escape from reaching the closing quote: a backslash just before that
      // quote stands for itself.
      if (data[j] == '\\' && j + 2 < data.size()) ++j;
      value.data.push_back(static_cast<std::uint8_t>(data[j]));
    }
    // String data carry their terminating zero, as the hex form of a string spells it out.
    value.data.push_back(0);
    return true;
  } else {
    return false;
  }
  auto parsed = ParseHexBytes(bytes);
  if (!parsed) return false;
  value.data = std::move(*parsed);
  return true;
}

// One line as the file holds it: its text without the line end (UTF-8),
// and where its bytes begin and end, the line end included.
struct PhysicalLine {
  std::string text;
  std::size_t begin;
  std::size_t end;
  // False just for a last line that the file ends without a newline.
  bool ended;
  bool crlf;
};

// The file's lines from `start`: 8-bit text, or UTF-16LE code units.
std::vector<PhysicalLine> PhysicalLines(const std::string& bytes, std::size_t start, bool utf16) {
  std::vector<PhysicalLine> lines;
  const std::size_t unit = utf16 ? 2 : 1;
  const auto isNewline = [&](std::size_t at) {
    // In UTF-16 both bytes must match: U+010A has the low byte 0A too, but is no line end.
    return bytes[at] == '\n' && (!utf16 || bytes[at + 1] == '\0');
  };
  const auto isReturn = [&](std::size_t at) {
    return bytes[at] == '\r' && (!utf16 || bytes[at + 1] == '\0');
  };
  std::size_t at = start;
  while (at < bytes.size()) {
    std::size_t stop = at;
    while (stop + unit <= bytes.size() && !isNewline(stop)) stop += unit;
    const bool ended = stop + unit <= bytes.size();
    const std::size_t next = ended ? stop + unit : bytes.size();
    // For "ab\r\ncd" the first line has the text "ab" and the range 0 to 4, the second "cd" and 4
    // to 6 with no line end.
    const bool crlf = ended && stop >= at + unit && isReturn(stop - unit);
    std::size_t textEnd = ended ? stop : bytes.size();
    if (ended && crlf) textEnd -= unit;
    // A lone return at the end of the file leaves the text but stays in the byte range, so copying
    // the line still reproduces it.
    if (!ended && textEnd >= at + unit && isReturn(textEnd - unit)) textEnd -= unit;
    const std::string_view text = std::string_view(bytes).substr(at, textEnd - at);
    lines.push_back({utf16 ? Utf8OfUtf16(text) : std::string(text), at, next, ended, crlf});
    at = next;
  }
  return lines;
}

// Builds logical lines and opens a section at each header. The index of the current section is the
// size less one, so the list of sections must hold an entry before the first header is met.
void ParseLines(const std::vector<PhysicalLine>& physicals, RegistryDocument& document) {
  std::vector<DocumentLine>& lines = document.lines;
  lines.reserve(physicals.size());
  std::string logical;
  std::size_t begin = 0;
  bool continued = false;
  const auto finish = [&](const std::string& text, const PhysicalLine& last) {
    // The range runs from the first physical line joined to the end of the last, so a value spread
    // over several lines is kept or replaced as a whole.
    DocumentLine line{text,      document.sections.size() - 1, std::nullopt, {}, begin, last.end,
                      last.ended};
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
      document.sections.push_back(text.substr(1, text.size() - 2));
      // The header line belongs to the section it opens, which makes a section without values
      // findable. A repeated header opens another entry with the same name.
      line.section = document.sections.size() - 1;
    } else {
      std::string name;
      // Text above the first header is never taken for a value. Whether `name` is set is what
      // marks a value line later, since a failed parse can leave data behind.
      if (!document.sections.back().empty() && ParseValueLine(text, name, line.value)) {
        line.name = std::move(name);
      }
    }
    lines.push_back(std::move(line));
  };
  // A value whose continuation is cut off is no value; its text stays as it
  // was written.
  const auto keepCutOff = [&](const PhysicalLine& last) {
    // Puts back the backslash that the loop took off before it waited for the next line.
    lines.push_back({logical + "\\",
                     document.sections.size() - 1,
                     std::nullopt,
                     {},
                     begin,
                     last.end,
                     last.ended});
    continued = false;
  };
  for (std::size_t i = 0; i < physicals.size(); ++i) {
    const PhysicalLine& physical = physicals[i];
    // A blank line ends a continuation, so that nothing after it (a section
    // the writer appended) runs on into the value cut off before it.
    if (continued && physical.text.find_first_not_of(" \t") == std::string::npos) {
      keepCutOff(physicals[i - 1]);
    }
    if (continued) {
      // The indentation of a continuing line is dropped: `"a"=hex:01,\` followed by `  02` becomes
      // `"a"=hex:01,02`.
      const std::size_t start = physical.text.find_first_not_of(" \t");
      if (start != std::string::npos) logical.append(physical.text, start);
    } else {
      logical = physical.text;
      begin = physical.begin;
    }
    // Hex data alone run over several lines; without the test for them, another line ending in a
    // backslash would swallow the one after it.
    continued =
        !logical.empty() && logical.back() == '\\' && logical.find("=hex") != std::string::npos;
    if (continued) {
      logical.pop_back();
      continue;
    }
    finish(logical, physical);
  }
  // The file ended while a value was still waiting for its next line.
  if (continued) keepCutOff(physicals.back());
}

// Which of the document's sections are `section`.
std::vector<bool> SectionsNamed(const RegistryDocument& document, const std::string& section) {
  // One flag for each section index, worked out once, so that the loops over the lines need no
  // name comparison. Several flags are set when a section occurs more than once.
  std::vector<bool> named;
  named.reserve(document.sections.size());
  for (const std::string& name : document.sections) named.push_back(SameSection(name, section));
  return named;
}

// The reverse of how ParseValueLine reads a name, so a name with quotes or backslashes survives
// writing and reading.
std::string EscapedName(const std::string& name) {
  std::string escaped;
  for (char c : name) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Strings too are written as hex, so their bytes need no escaping: type 1 with the data 41 00
// becomes hex(1):41,00. A number whose data are not four bytes long also takes the hex form.
std::string FormatValueLine(const std::string& name, const StoredValue& value) {
  std::string line = "\"" + EscapedName(name) + "\"=";
  // The longest content is a full type, "hex(ffffffff):", or a full number, each 14 characters and
  // the terminating zero.
  char buffer[16];
  if (value.type == kRegistryDword && value.data.size() == 4) {
    const std::uint32_t number = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                                 (static_cast<std::uint32_t>(value.data[3]) << 24);
    std::snprintf(buffer, sizeof(buffer), "dword:%08x", number);
    return line + buffer;
  }
  std::snprintf(buffer, sizeof(buffer), "hex(%x):", value.type);
  line += buffer;
  for (std::size_t i = 0; i < value.data.size(); ++i) {
    std::snprintf(buffer, sizeof(buffer), i == 0 ? "%02x" : ",%02x", value.data[i]);
    line += buffer;
  }
  return line;
}

}  // namespace

RegistryDocument ParseDocument(const std::string& bytes) {
  RegistryDocument document;
  document.bytes = bytes;
  const bool utf16 = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
  if (utf16) {
    document.format = RegistryDocument::Format::Regedit5;
    document.lineEnd = "\r\n";
  }
  // Starts behind the byte order mark, yet the offsets count from the file's first byte, as the
  // copying in WithValues expects.
  const std::vector<PhysicalLine> physicals = PhysicalLines(document.bytes, utf16 ? 2 : 0, utf16);
  // The first line decides which line end new lines get; a file without any finished line keeps
  // the format's default.
  if (!physicals.empty() && physicals.front().ended) {
    document.lineEnd = physicals.front().crlf ? "\r\n" : "\n";
  }
  ParseLines(physicals, document);
  if (document.format == RegistryDocument::Format::Regedit5) {
    // String data are UTF-16LE there: a program reads them as 8-bit bytes.
    for (DocumentLine& line : document.lines) {
      // Just the hex form holds two-byte units. The data of a quoted string were taken from the
      // text byte by byte, and pairing them up here would lose every second one.
      if (!line.name || !IsStringType(line.value.type) ||
          line.text.find("=hex(") == std::string::npos) {
        continue;
      }
      std::vector<std::uint8_t> narrow;
      for (std::size_t i = 0; i + 1 < line.value.data.size(); i += 2) {
        const unsigned code = line.value.data[i] | line.value.data[i + 1] << 8;
        // A character above 0xFF has no single byte: 41 00 AC 20 is read as "A?".
        narrow.push_back(static_cast<std::uint8_t>(code < 0x100 ? code : '?'));
      }
      line.value.data = std::move(narrow);
    }
  }
  return document;
}

// Merges all sections of that name. `found` is set by the header line alone, which tells an empty
// section from a missing one. Section names ignore ASCII case here, but value names must match
// exactly.
std::map<std::string, StoredValue> ValuesOfSection(const RegistryDocument& document,
                                                   const std::string& section, bool& found) {
  std::map<std::string, StoredValue> values;
  found = false;
  const std::vector<bool> ours = SectionsNamed(document, section);
  for (const DocumentLine& line : document.lines) {
    if (!ours[line.section]) continue;
    found = true;
    if (line.name) values[*line.name] = line.value;  // a later duplicate wins
  }
  return values;
}

// Returns the whole new file and leaves `document` as it was. Given a=2 and b=3 for a section
// holding just a=1, the line of a is replaced where it stands and b follows right after it;
// everything else keeps its bytes.
std::string WithValues(const RegistryDocument& document, const std::string& section,
                       const std::vector<std::pair<std::string, StoredValue>>& values) {
  const bool regedit5 = document.format == RegistryDocument::Format::Regedit5;
  std::unordered_map<std::string, std::size_t> indexOf;
  std::vector<std::string> newLines;
  for (const auto& [name, value] : values) {
    StoredValue stored = value;
    if (regedit5 && IsStringType(value.type)) {
      stored.data.clear();
      // Undoes the narrowing done when parsing: 41 00 in memory is written as 41 00 00 00.
      for (const std::uint8_t byte : value.data) stored.data.insert(stored.data.end(), {byte, 0});
    }
    indexOf.emplace(name, newLines.size());
    newLines.push_back(FormatValueLine(name, stored));
  }
  // What the new file holds, line by line: a line of the document as its
  // bytes stand, or a new line's text.
  struct Piece {
    // Points into the document's lines, which must outlive the pieces; null marks a new line.
    const DocumentLine* kept;
    std::string text;
  };
  const auto textOf = [](const Piece& piece) {
    return piece.kept != nullptr ? piece.kept->text : piece.text;
  };
  std::vector<bool> placed(values.size(), false);
  std::vector<Piece> out;
  // At most three lines come on top: the file header, a blank line and the section header of a
  // file that was empty.
  out.reserve(document.lines.size() + values.size() + 3);
  if (document.lines.empty()) {
    out.push_back({nullptr, regedit5 ? kHeader5 : kHeader4});
    out.push_back({nullptr, {}});
  }
  std::optional<std::size_t> afterSection;
  const std::vector<bool> named = SectionsNamed(document, section);
  for (const DocumentLine& line : document.lines) {
    const bool ours = named[line.section];
    if (ours && line.name) {
      if (const auto found = indexOf.find(*line.name); found != indexOf.end()) {
        // Reading lets the last duplicate win, so one left standing here would hide the value just
        // written.
        if (placed[found->second]) continue;  // a later duplicate goes
        placed[found->second] = true;
        out.push_back({nullptr, newLines[found->second]});
        // An index and not an iterator, because `out` goes on growing.
        afterSection = out.size();
        continue;
      }
    }
    out.push_back({&line, {}});
    // New values go after the section's header and values, never after a
    // damaged line that could run on into them.
    const bool header =
        line.text.size() >= 2 && line.text.front() == '[' && line.text.back() == ']';
    if (ours && (line.name || header)) {
      afterSection = out.size();
    }
  }
  std::vector<Piece> missing;
  for (std::size_t i = 0; i < newLines.size(); ++i) {
    if (!placed[i]) missing.push_back({nullptr, newLines[i]});
  }
  if (!missing.empty()) {
    if (!afterSection) {
      // The blank line sets the new section apart and also ends a value cut off at the end of the
      // file, which would otherwise run on into the header.
      if (!out.empty() && !textOf(out.back()).empty()) out.push_back({nullptr, {}});
      out.push_back({nullptr, "[" + section + "]"});
      afterSection = out.size();
    }
    // Values the section lacked go in together, in the order they were given.
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(*afterSection), missing.begin(),
               missing.end());
  }
  // A file whose last line has no line end keeps it so.
  const bool endsWithLineEnd = document.lines.empty() || document.lines.back().ended;
  const auto encoded = [&](const std::string& text) { return regedit5 ? Utf16OfUtf8(text) : text; };
  const std::string lineEnd = encoded(document.lineEnd);
  // The parsed lines leave out the byte order mark, so it is written anew.
  std::string bytes = regedit5 ? "\xFF\xFE" : "";
  bytes.reserve(document.bytes.size() + newLines.size() * 64 + 64);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const bool last = i + 1 == out.size();
    if (const DocumentLine* kept = out[i].kept) {
      bytes.append(document.bytes, kept->begin, kept->end - kept->begin);
      // The old last line had no line end but is now followed by others, so it needs one to keep
      // them apart.
      if (!kept->ended && !last) {
        // A half code unit at the end of a UTF-16 file is made whole, so
        // that the lines after it stay in step.
        if (regedit5 && (kept->end - kept->begin) % 2 != 0) bytes += '\0';
        bytes += lineEnd;
      }
    } else {
      bytes += encoded(out[i].text);
      // A new line in last place takes over the old file's ending, with or without a line end.
      if (!last || endsWithLineEnd) bytes += lineEnd;
    }
  }
  return bytes;
}
