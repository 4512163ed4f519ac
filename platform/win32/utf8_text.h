#pragma once

#include <string>

// The system's UTF-16 names as the core holds them (UTF-8), and back for
// the W calls that show them. Unpaired surrogates become U+FFFD.
std::string Utf8OfWide(const wchar_t* text, int length = -1);
std::wstring WideOfUtf8(const std::string& text);
