/*
 * Makes names displayable by escaping what would not show as itself. Plain printable ASCII comes
 * back as a copy; anything else is decoded character by character, and each is either copied or
 * escaped. The view decides only whether a backslash is doubled.
 */
#include "texts/shown_name.h"

#include <algorithm>

#include "texts/unicode_tables.h"
#include "texts/utf8.h"

bool ShownAsItIs(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return c >= ' ' && c < '\x7f' && c != '\\'; });
}

std::string ShownName(std::string_view text, NameView view) {
  if (ShownAsItIs(text)) return std::string(text);
  std::string shown;
  shown.reserve(text.size());
  const auto escape = [&](std::size_t from, std::size_t count) {
    for (std::size_t j = from; j < from + count; ++j) {
      // Unsigned, so that the shifts give octal digits: 0xE2 splits into 3, 4 and 2, written as
      // "\342".
      const auto byte = static_cast<unsigned char>(text[j]);
      shown += {'\\', static_cast<char>('0' + (byte >> 6)),
                static_cast<char>('0' + (byte >> 3 & 7)), static_cast<char>('0' + (byte & 7))};
    }
  };
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character character = ReadUtf8(text, i);
    // Tested before the escape table, which would turn tab and newline into octal.
    if (character.code == '\t') {
      shown += "\\t";
    } else if (character.code == '\n') {
      shown += "\\n";
    } else if (character.code == '\\' && view == NameView::Terminal) {
      shown += "\\\\";
    } else if (character.length == 0) {
      // Such a byte comes with code 0 and must not reach the table branch, where a length of 0
      // would write nothing.
      escape(i, 1);
    } else if (FindRange<CodeRange>(kEscapedRanges, character.code) != nullptr) {
      escape(i, character.length);
    } else {
      shown.append(text, i, character.length);
    }
    i += character.length == 0 ? 1 : character.length;
  }
  return shown;
}
