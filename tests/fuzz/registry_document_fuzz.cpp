// Any file content: reading never fails badly, and setting one value keeps
// every value that could be read before it, in either format.
#include <cstdlib>
#include <map>
#include <string>

#include "settings/registry_document.h"
#include "settings/settings_store.h"

namespace {

constexpr const char* kNames[] = {"sprache", "floppies", "netznamen", "spaltenbreite",
                                  "spalte0", "spalte1",  "spalte2",   "spalte3",
                                  "spalte4", "spalte5",  "a",         ""};

void Check(bool condition) {
  if (!condition) std::abort();
}

// A value missing on both sides counts as the same; one missing on a single side is a loss or an
// invention and counts as different.
bool Same(const std::map<std::string, StoredValue>& left,
          const std::map<std::string, StoredValue>& right, const std::string& name) {
  const auto a = left.find(name);
  const auto b = right.find(name);
  if (a == left.end() || b == right.end()) return (a == left.end()) == (b == right.end());
  return a->second.type == b->second.type && a->second.data == b->second.data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string section = std::string("HKEY_LOCAL_MACHINE\\") + kSettingsKeyPath;
  bool found = false;
  // The input may lack the section, so found is not checked here; nothing read before then means
  // that nothing may turn up under these names afterwards.
  const auto before = ValuesOfSection(ParseDocument(bytes), section, found);

  // Type 4 is REG_DWORD, its data the number 7 with the low byte first.
  const StoredValue width{4, {7, 0, 0, 0}};
  const std::string written = WithValues(ParseDocument(bytes), section, {{"fuzz-written", width}});
  const auto after = ValuesOfSection(ParseDocument(written), section, found);
  // The write must have created the section if the input had none.
  Check(found);

  for (const char* name : kNames) Check(Same(before, after, name));
  // The new name is not in kNames, so it needs its own comparison, against a map of just that
  // value.
  Check(Same(after, {{"fuzz-written", width}}, "fuzz-written"));
  return 0;
}
