#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The text of a registry export, as the settings file keeps it:
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Merrow Software\Volarik]
//   "sprache"=hex(1):64,65,75,74,73,63,68,00,00,00,00
//   "spalte0"=dword:0000005a
//
// or the same as Windows' regedit writes it today: "Windows Registry Editor
// Version 5.00", UTF-16LE with a byte order mark and CRLF line ends, where
// the data of string values are UTF-16LE too. A document is written back in
// the format it was read in, and every line it does not change byte for
// byte: its continuations, its line ends, a last line without one. Lines it
// cannot read are kept as they are and read as missing values.

struct StoredValue {
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;  // the bytes a program reads and writes
};

// One logical line (continuations joined); `name` is set for a value line
// that could be read, in the section it stands in.
struct DocumentLine {
  std::string text;
  std::size_t section = 0;  // in the document's sections
  std::optional<std::string> name;
  StoredValue value;
  // Its bytes in the file, its physical lines and their line ends.
  std::size_t begin = 0;
  std::size_t end = 0;
  // Whether its last physical line has a line end (the file's last may not).
  bool ended = true;
};

struct RegistryDocument {
  enum class Format { Regedit4, Regedit5 };
  Format format = Format::Regedit4;
  // The file's bytes, which the lines point into.
  std::string bytes;
  // The line end the file's first line has, which new lines take: "\r\n" or
  // "\n" (without one, the format's own).
  std::string lineEnd = "\n";
  // Each header's name in the order they stand; the first, "", holds the
  // lines before any header.
  std::vector<std::string> sections{""};
  std::vector<DocumentLine> lines;
};

// A file's bytes as a document; none at all reads as an empty REGEDIT4 one.
RegistryDocument ParseDocument(const std::string& bytes);

// The values of a section (its name compared without case); a later line
// of a value wins. `found` tells whether the section is there at all.
std::map<std::string, StoredValue> ValuesOfSection(const RegistryDocument& document,
                                                   const std::string& section, bool& found);

// The file's bytes with `values` set in `section`: each value's first line
// takes its new data, its later duplicates go, and values not there yet
// follow the section's last value (a new section ends the document); the
// new lines take the file's line ends, and a file whose last line has none
// keeps that. All other bytes stay as they were. Linear in the document's
// length.
std::string WithValues(const RegistryDocument& document, const std::string& section,
                       const std::vector<std::pair<std::string, StoredValue>>& values);
