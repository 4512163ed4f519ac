#include "texts/display_width.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(DisplayWidth, CountsTerminalCells) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"abc", 3},
      {"\xE6\x97\xA5\xE6\x9C\xAC", 4},              // two CJK characters
      {"\xEF\xBC\xA1\xEF\xBC\xA2", 4},              // fullwidth A and B
      {"\xEA\xB0\x80", 2},                          // a Hangul syllable
      {"\xF0\xA0\x80\x80", 2},                      // a CJK character past the first plane
      {"\xF0\x9F\x98\x80", 2},                      // an emoji (U+1F600)
      {"\xE2\x8C\x9A", 2},                          // a watch, shown as emoji by default
      {"\xE2\x9D\xA4", 1},                          // a heart, shown as text by default
      {"e\xCC\x81", 1},                             // e and a combining acute accent
      {"\xE3\x81\x8B\xE3\x82\x99", 2},              // kana and its combining voiced mark
      {"\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", 2},  // conjoining Hangul: one syllable
      {"a\xE2\x80\x8B"
       "b",
       2},                            // a zero-width space
      {"Urlaubsfotos \xC3\xBC", 14},  // a Latin-1 letter in UTF-8
      {"\xD0\x94\xD0\xB0", 2},        // Cyrillic
      {"\xFF"
       "ab",
       3},              // a byte that is no character
      {"\xE2\x80", 2},  // a cut character: one cell a byte
  };
  for (const auto& [text, cells] : cases) EXPECT_EQ(DisplayWidth(text), cells) << text;
}

}  // namespace
