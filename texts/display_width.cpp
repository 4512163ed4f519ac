#include "texts/display_width.h"

#include "texts/unicode_tables.h"
#include "texts/utf8.h"

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character character = ReadUtf8(text, i);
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
