#include "settings/settings_store.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::uint32_t kStringReadCapacity = 400;
constexpr std::uint32_t kStoredStringLength = 11;
constexpr std::uint32_t kWidthLength = 4;

constexpr const char* kLanguageValue = "sprache";
constexpr const char* kFloppiesValue = "floppies";
constexpr const char* kUncNamesValue = "netznamen";
constexpr const char* kCustomWidthsValue = "spaltenbreite";
constexpr const char* kWindowWidthValue = "fensterbreite";
constexpr const char* kWindowHeightValue = "fensterhoehe";

// A word the store holds as 11 bytes: its text, its NUL and zero bytes. A
// word too long for them does not compile.
class StoredWord {
 public:
  template <std::size_t Size>
  consteval StoredWord(const char (&text)[Size]) : text_(text), length_(Size - 1) {
    static_assert(Size <= kStoredStringLength, "a stored word takes at most 10 characters");
  }
  const char* Text() const { return text_; }
  std::size_t Length() const { return length_; }

 private:
  const char* text_;
  std::size_t length_;
};

// By Language.
constexpr StoredWord kLanguageWords[kLanguageCount] = {"deutsch", "englisch"};
constexpr StoredWord kOnText = "ein";
constexpr StoredWord kOffText = "aus";

using WidthBytes = std::array<std::uint8_t, kWidthLength>;

// "spalte0" to "spalte5": one digit, written without the library's number
// formatting.
static_assert(kColumnCount <= 10);
std::string WidthValueName(int column) {
  return {'s', 'p', 'a', 'l', 't', 'e', static_cast<char>('0' + column)};
}

WidthBytes LittleEndianBytes(std::int32_t width) {
  const auto bits = static_cast<std::uint32_t>(width);
  WidthBytes bytes{};
  for (std::uint32_t i = 0; i < kWidthLength; ++i) {
    bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  return bytes;
}

std::int32_t FromLittleEndian(const WidthBytes& bytes) {
  std::uint32_t bits = 0;
  for (std::uint32_t i = 0; i < kWidthLength; ++i) bits |= std::uint32_t{bytes[i]} << (8 * i);
  return static_cast<std::int32_t>(bits);
}

// Which of `words` the value's text up to its first NUL equals exactly,
// case included; -1 for any other text, or a failed read.
int MatchWord(RegistryKey* key, const char* name, const StoredWord* words, int count) {
  if (key == nullptr) return -1;
  std::array<std::uint8_t, kStringReadCapacity> data{};
  std::uint32_t size = 0;
  if (!key->QueryValue(name, data.data(), kStringReadCapacity, size)) return -1;
  const auto* bytes = reinterpret_cast<const char*>(data.data());
  const std::string_view text(bytes, strnlen(bytes, size));
  for (int word = 0; word < count; ++word) {
    if (text == std::string_view(words[word].Text(), words[word].Length())) return word;
  }
  return -1;
}

// The flag becomes 1 for the on-text; any other text, or a failed read,
// leaves the flag as it was.
void SetIfOn(RegistryKey* key, const char* name, const StoredWord& onText, std::int32_t& flag) {
  if (MatchWord(key, name, &onText, 1) == 0) flag = 1;
}

// The language whose word the value holds; any other text, or a failed
// read, leaves the language as it was.
void ReadLanguage(RegistryKey* key, Language& language) {
  const int word = MatchWord(key, kLanguageValue, kLanguageWords, kLanguageCount);
  if (word >= 0) language = static_cast<Language>(word);
}

// Shorter data replaces only the low bytes of the value, as a read into the
// 32-bit field itself would.
bool ReadDword(RegistryKey* key, const char* name, std::int32_t& value) {
  if (key == nullptr) return false;
  WidthBytes data = LittleEndianBytes(value);
  std::uint32_t size = 0;
  if (!key->QueryValue(name, data.data(), kWidthLength, size)) return false;
  value = FromLittleEndian(data);
  return true;
}

void WriteDword(RegistryKey* key, const char* name, std::int32_t value) {
  if (key == nullptr) return;
  const WidthBytes data = LittleEndianBytes(value);
  key->SetValue(name, kRegistryDword, data.data(), kWidthLength);
}

bool ReadWidth(RegistryKey* key, int column, std::int32_t& width) {
  return ReadDword(key, WidthValueName(column).c_str(), width);
}

void WriteWidth(RegistryKey* key, int column, std::int32_t width) {
  WriteDword(key, WidthValueName(column).c_str(), width);
}

// Every string is stored as its word's 11 bytes.
void WriteString(RegistryKey* key, const char* name, StoredWord word) {
  if (key == nullptr) return;
  std::array<std::uint8_t, kStoredStringLength> data{};
  std::memcpy(data.data(), word.Text(), word.Length());
  key->SetValue(name, kRegistryString, data.data(), kStoredStringLength);
}

void WriteDefaultWidths(Registry& registry, AppSettings& settings) {
  const auto key = registry.OpenForWriting(kSettingsKeyPath, kSettingsKeyClass);
  for (int column = 0; column < kColumnCount; ++column) {
    WriteWidth(key.get(), column, DefaultColumnWidths[column]);
  }
  settings.columnWidths = DefaultColumnWidths;
}

void WriteWindowSize(RegistryKey* key, const WindowSize& size) {
  WriteDword(key, kWindowWidthValue, size.width);
  WriteDword(key, kWindowHeightValue, size.height);
}

void ReadFlags(RegistryKey* key, StoredOptions& options) {
  ReadLanguage(key, options.language);
  SetIfOn(key, kFloppiesValue, kOnText, options.floppies);
  SetIfOn(key, kUncNamesValue, kOnText, options.uncNames);
  SetIfOn(key, kCustomWidthsValue, kOnText, options.customWidths);
}

}  // namespace

void LoadSettings(Registry& registry, AppSettings& settings) {
  auto key = registry.OpenForReading(kSettingsKeyPath);
  ReadFlags(key.get(), settings);

  auto& widths = settings.columnWidths;
  if (!ReadWidth(key.get(), 0, widths[0])) {
    WriteDefaultWidths(registry, settings);
    // The widths that follow are read as the store now holds them.
    key = registry.OpenForReading(kSettingsKeyPath);
  }
  // A width that does not read takes its column's default, as one out of
  // range does where it is shown.
  for (int column = 1; column < kColumnCount; ++column) {
    if (!ReadWidth(key.get(), column, widths[column])) widths[column] = DefaultColumnWidths[column];
  }

  if (widths == ColumnWidthArray{}) WriteDefaultWidths(registry, settings);
}

std::optional<WindowSize> ReadWindowSize(Registry& registry) {
  const auto key = registry.OpenForReading(kSettingsKeyPath);
  WindowSize size;
  if (!ReadDword(key.get(), kWindowWidthValue, size.width) ||
      !ReadDword(key.get(), kWindowHeightValue, size.height) || size.width <= 0 ||
      size.height <= 0) {
    return std::nullopt;
  }
  return size;
}

void SaveColumnWidthsAndWindowSize(Registry& registry, const ColumnWidthSource& list,
                                   AppSettings& settings,
                                   const std::optional<WindowSize>& windowSize) {
  const bool widths = settings.customWidths == 1;
  if (!widths && !windowSize) return;
  const auto key = registry.OpenForWriting(kSettingsKeyPath, kSettingsKeyClass);
  for (int column = 0; widths && column < kColumnCount; ++column) {
    const std::int32_t width = list.ColumnWidth(column);
    WriteWidth(key.get(), column, width);
    settings.columnWidths[column] = width;
  }
  if (windowSize) WriteWindowSize(key.get(), *windowSize);
}

void SaveWindowSize(Registry& registry, const WindowSize& size) {
  const auto key = registry.OpenForWriting(kSettingsKeyPath, kSettingsKeyClass);
  WriteWindowSize(key.get(), size);
}

StoredOptions ReadStoredOptions(Registry& registry, Language unstored) {
  StoredOptions options;
  options.language = unstored;
  const auto key = registry.OpenForReading(kSettingsKeyPath);
  ReadFlags(key.get(), options);
  return options;
}

void StoreOptions(Registry& registry, const StoredOptions& options) {
  const auto key = registry.OpenForWriting(kSettingsKeyPath, kSettingsKeyClass);
  WriteString(key.get(), kLanguageValue, kLanguageWords[static_cast<int>(options.language)]);
  WriteString(key.get(), kFloppiesValue, options.floppies == 1 ? kOnText : kOffText);
  WriteString(key.get(), kUncNamesValue, options.uncNames == 1 ? kOnText : kOffText);
  WriteString(key.get(), kCustomWidthsValue, options.customWidths == 1 ? kOnText : kOffText);
}
