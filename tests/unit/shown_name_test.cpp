#include "texts/shown_name.h"

#include <gtest/gtest.h>

#include "shown_name_cases.h"

namespace {

TEST(ShownName, EscapesEveryControlAndInvisibleMarkAndNoLetter) {
  for (const auto& [name, shown] : kShownNameCases) {
    EXPECT_EQ(ShownName(name, NameView::Terminal), shown) << name;
    EXPECT_EQ(ShownName(name, NameView::List), shown) << name;
  }
}

// A terminal's backslash is doubled, so that "\\t" cannot read as a tab; a
// list shows a share's name as it is.
TEST(ShownName, DoublesBackslashesOnlyOnATerminal) {
  EXPECT_EQ(ShownName("A\\tB", NameView::Terminal), "A\\\\tB");
  EXPECT_EQ(ShownName("\\\\nas\\music\\", NameView::Terminal), "\\\\\\\\nas\\\\music\\\\");
  EXPECT_EQ(ShownName("\\\\nas\\music\\", NameView::List), "\\\\nas\\music\\");
}

// Every character the table escapes shows as escapes, so that nothing in a
// shown name is invisible or reorders it: the first and last of each class.
TEST(ShownName, EscapesEachClassFromItsFirstToItsLastCharacter) {
  const std::pair<const char*, const char*> cases[] = {
      {"\x01", "\\001"},  // C0
      {"\x1F", "\\037"},
      {"\xC2\x80", "\\302\\200"},  // C1
      {"\xC2\x9F", "\\302\\237"},
      {"\xC2\xAD", "\\302\\255"},                    // soft hyphen
      {"\xE2\x80\x8D", "\\342\\200\\215"},           // zero-width joiner
      {"\xE2\x81\xA9", "\\342\\201\\251"},           // pop directional isolate
      {"\xEF\xBF\xBB", "\\357\\277\\273"},           // interlinear annotation
      {"\xF3\xA0\x80\x81", "\\363\\240\\200\\201"},  // language tag
      {"\xC2\xA0", "\xC2\xA0"},                      // a no-break space is shown
      {"\xE2\x80\x8A", "\xE2\x80\x8A"},              // and so is a hair space
  };
  for (const auto& [name, shown] : cases)
    EXPECT_EQ(ShownName(name, NameView::List), shown) << shown;
}

}  // namespace
