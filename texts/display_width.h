#pragma once

#include <cstddef>
#include <string_view>

// Terminal cells a UTF-8 text takes, from the width table: two for a wide
// or fullwidth character and one shown as emoji, none for a combining mark
// or format character, one for anything else (a byte that is no UTF-8 too).
std::size_t DisplayWidth(std::string_view text);
