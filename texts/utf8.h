#pragma once

#include <cstddef>
#include <string_view>

// The UTF-8 character at a text's byte `at`: its code point and its length
// in bytes; length 0 where the bytes are none (a stray continuation, a cut
// or overlong sequence, a surrogate).
struct Utf8Character {
  char32_t code = 0;
  std::size_t length = 0;
};
Utf8Character ReadUtf8(std::string_view text, std::size_t at);
