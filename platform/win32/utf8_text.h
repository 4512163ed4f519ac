#pragma once

#include <string>

// The system's UTF-16 names as the core holds them (UTF-8), and back for
// the W calls that show them. Unpaired surrogates become U+FFFD.
std::string Utf8OfWide(const wchar_t* text);

// Writes the UTF-16 form of `text` into `wide` (terminated when it fits),
// and returns how many characters it has; with `capacity` 0, only that.
int WideOfUtf8(const std::string& text, wchar_t* wide, int capacity);

// The UTF-16 form of `text`, whatever its length.
std::wstring WideOfUtf8(const std::string& text);
