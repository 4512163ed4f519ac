/*
 * Adds up terminal cells: a pure ASCII text returns its byte count at once, any other is decoded
 * character by character and looked up in the width table.
 */
#include "texts/display_width.h"

#include <algorithm>

#include "texts/unicode_tables.h"
#include "texts/utf8.h"

std::size_t DisplayWidth(std::string_view text) {
  // Every ASCII character is one cell wide.
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return text.size();
  }
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character character = ReadUtf8(text, i);
    // One byte is stepped over here, since adding a length of 0 would never end the loop.
    if (character.length == 0) {
      ++width;
      ++i;
      continue;
    }
    const WidthRange* range =
        character.code < 0x80 ? nullptr : FindRange<WidthRange>(kWidthRanges, character.code);
    width += range != nullptr ? range->cells : 1;
    i += character.length;
  }
  return width;
}
