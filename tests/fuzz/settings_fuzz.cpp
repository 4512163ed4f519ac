// Arbitrary bytes and types under every value name: the settings read by
// their rules, and nothing else happens.
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fakes/memory_registry.h"
#include "settings/settings_store.h"

namespace {

constexpr const char* kNames[] = {"sprache", "floppies", "netznamen", "spaltenbreite", "spalte0",
                                  "spalte1", "spalte2",  "spalte3",   "spalte4",       "spalte5"};

void Check(bool condition) {
  if (!condition) std::abort();
}

// The flag rule: data that fits 400 bytes whose text up to its first NUL is
// the on-text exactly.
std::int32_t ExpectedFlag(const MemoryRegistry& registry, const char* name, const char* onText) {
  const auto& values = registry.keys.at(kSettingsKeyPath).values;
  const auto found = values.find(name);
  if (found == values.end() || found->second.data.size() > 400) return 0;
  const std::string bytes(found->second.data.begin(), found->second.data.end());
  return bytes.substr(0, bytes.find('\0')) == onText ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MemoryRegistry registry;
  registry.keys[kSettingsKeyPath];
  std::size_t at = 0;
  // Per name: a presence byte, a type byte, a length byte, then the data.
  for (const char* name : kNames) {
    if (at + 3 > size) break;
    const bool present = data[at] & 1;
    const std::uint32_t type = data[at + 1];
    std::size_t length = data[at + 2];
    if (data[at] & 2) length += 300;  // past the 400-byte read buffer at times
    at += 3;
    if (!present) continue;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < length; ++i) bytes.push_back(at < size ? data[at++] : 0);
    registry.Seed(kSettingsKeyPath, name, type, bytes);
  }
  const MemoryRegistry before = registry;

  const StoredOptions stored = ReadStoredOptions(registry);
  Check((stored.language == Language::English) ==
        (ExpectedFlag(before, "sprache", "englisch") == 1));
  Check(stored.floppies == ExpectedFlag(before, "floppies", "ein"));
  Check(stored.uncNames == ExpectedFlag(before, "netznamen", "ein"));
  Check(stored.customWidths == ExpectedFlag(before, "spaltenbreite", "ein"));

  AppSettings settings;
  LoadSettings(registry, settings);
  Check(StoredOptions{settings.language, settings.floppies, settings.uncNames,
                      settings.customWidths} == stored);
  Check(settings.columnWidths != ColumnWidthArray{});
  // Loading writes nothing but widths, and only as four-byte numbers.
  for (const auto& [name, value] : registry.keys.at(kSettingsKeyPath).values) {
    const auto old = before.keys.at(kSettingsKeyPath).values.find(name);
    const bool changed = old == before.keys.at(kSettingsKeyPath).values.end() ||
                         old->second.data != value.data || old->second.type != value.type;
    if (changed) Check(name.rfind("spalte", 0) == 0 && value.data.size() == 4 && value.type == 4);
  }
  return 0;
}
