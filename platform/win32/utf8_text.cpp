#include "platform/win32/utf8_text.h"

#include <windows.h>

std::string Utf8OfWide(const wchar_t* text) {
  const int length = lstrlenW(text);
  if (length == 0) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), size, nullptr, nullptr);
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

std::wstring WideOfUtf8(const std::string& text) {
  std::wstring wide(static_cast<std::size_t>(WideOfUtf8(text, nullptr, 0)) + 1, L'\0');
  wide.resize(
      static_cast<std::size_t>(WideOfUtf8(text, wide.data(), static_cast<int>(wide.size()))));
  return wide;
}
