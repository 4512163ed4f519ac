/*
 * Converts between UTF-8 and UTF-16 by measuring first and filling a buffer of that size second.
 */
#include "platform/win32/utf8_text.h"

#include <windows.h>

std::string Utf8OfWide(const wchar_t* text) {
  // With the terminator, which the string holds beyond its size.
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // A size of 1 is the terminator alone, 0 a failed conversion; both give an empty string.
  if (size <= 1) return {};
  std::string utf8(static_cast<std::size_t>(size - 1), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

int WideOfUtf8(const std::string& text, wchar_t* wide, int capacity) {
  const int length =
      text.empty() ? 0
                   : ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           wide, capacity > 0 ? capacity - 1 : 0);
  if (capacity > 0) wide[length < capacity ? length : capacity - 1] = L'\0';
  return length;
}

// size_ must stay declared before wide_, whose allocation uses it; the extra character is for the
// terminator.
WideText::WideText(const std::string& text)
    : size_(WideOfUtf8(text, nullptr, 0)), wide_(new wchar_t[static_cast<std::size_t>(size_) + 1]) {
  WideOfUtf8(text, wide_.get(), size_ + 1);
}
