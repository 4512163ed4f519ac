// Any file content: reading never fails badly, and a write of one value
// keeps every value that could be read before it, in either format.
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/registry_file.h"
#include "settings/settings_store.h"

namespace {

constexpr const char* kNames[] = {"sprache", "floppies", "netznamen", "spaltenbreite",
                                  "spalte0", "spalte1",  "spalte2",   "spalte3",
                                  "spalte4", "spalte5",  "a",         ""};

void Check(bool condition) {
  if (!condition) std::abort();
}

std::optional<std::vector<std::uint8_t>> Read(RegistryFile& store, const char* name) {
  const auto key = store.OpenForReading(kSettingsKeyPath);
  if (!key) return std::nullopt;
  std::vector<std::uint8_t> data(400);
  std::uint32_t size = 0;
  if (!key->QueryValue(name, data.data(), 400, size)) return std::nullopt;
  data.resize(size);
  return data;
}

// A file of this process's own, removed when the run ends.
struct ScratchFile {
  std::string path = "/tmp/volarik-fuzz-" + std::to_string(::getpid()) + ".reg";
  ~ScratchFile() {
    ::unlink(path.c_str());
    ::unlink((path + ".lock").c_str());
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFile scratch;
  const std::string& path = scratch.path;
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  RegistryFile store(path);

  std::vector<std::optional<std::vector<std::uint8_t>>> before;
  for (const char* name : kNames) before.push_back(Read(store, name));

  // The value is written when its key closes.
  const std::array<std::uint8_t, 4> width = {7, 0, 0, 0};
  {
    const auto key = store.OpenForWriting(kSettingsKeyPath, kSettingsKeyClass);
    Check(key != nullptr);
    Check(key->SetValue("fuzz-written", 4, width.data(), 4));
  }
  Check(!store.TakeFailure());

  for (std::size_t i = 0; i < std::size(kNames); ++i) Check(Read(store, kNames[i]) == before[i]);
  Check(Read(store, "fuzz-written") == std::vector<std::uint8_t>(width.begin(), width.end()));
  return 0;
}
