#pragma once

#include <memory>
#include <string>

// The system's UTF-16 names as the core holds them (UTF-8), and back for
// the W calls that show them. Unpaired surrogates become U+FFFD.
std::string Utf8OfWide(const wchar_t* text);

// Writes the UTF-16 form of `text` into `wide` (terminated when it fits),
// and returns how many characters it has; with `capacity` 0, only that.
int WideOfUtf8(const std::string& text, wchar_t* wide, int capacity);

// The UTF-16 form of `text`, whatever its length, terminated.
class WideText {
 public:
  explicit WideText(const std::string& text);
  const wchar_t* c_str() const { return wide_.get(); }
  int size() const { return size_; }

 private:
  int size_;
  std::unique_ptr<wchar_t[]> wide_;
};
