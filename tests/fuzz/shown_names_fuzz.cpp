// Every byte string shows as valid UTF-8 with no character of the escape
// table left in it, and a terminal's form reads back to the very bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "texts/display_width.h"
#include "texts/shown_name.h"
#include "texts/unicode_tables.h"
#include "texts/utf8.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckShown(std::string_view shown) {
  for (std::size_t i = 0; i < shown.size();) {
    const Utf8Character character = ReadUtf8(shown, i);
    Check(character.length != 0);
    Check(FindRange<CodeRange>(kEscapedRanges, character.code) == nullptr);
    i += character.length;
  }
}

// The bytes a terminal's form stands for.
std::string ReadBack(std::string_view shown) {
  std::string bytes;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != '\\') {
      bytes += shown[i];
      continue;
    }
    Check(i + 1 < shown.size());
    const char next = shown[++i];
    if (next == '\\' || next == 't' || next == 'n') {
      bytes += next == 't' ? '\t' : next == 'n' ? '\n' : '\\';
      continue;
    }
    Check(i + 2 < shown.size());
    int byte = 0;
    for (int k = 0; k < 3; ++k, ++i) {
      Check(shown[i] >= '0' && shown[i] <= '7');
      byte = byte * 8 + (shown[i] - '0');
    }
    --i;
    Check(byte <= 0xFF);
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string terminal = ShownName(text, NameView::Terminal);
  CheckShown(terminal);
  Check(ReadBack(terminal) == text);
  CheckShown(ShownName(text, NameView::List));
  Check(DisplayWidth(text) <= 2 * size);
  return 0;
}
