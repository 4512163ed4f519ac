// One stored value in a settings file of 1 MiB that repeats the program's
// key line after line, as a file grown by a faulty tool might: prints the
// milliseconds of the one write (median of several) for scripts/bench.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/linux/registry_file.h"
#include "settings/settings_store.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: settings_write FOLDER\n", stderr);
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/registry.reg";
  const std::string line = "\"spalte0\"=dword:0000005a\n";
  std::vector<double> milliseconds;
  for (int round = 0; round < 7; ++round) {
    {
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\" << kSettingsKeyPath << "]\n";
      for (std::size_t size = 0; size < (1u << 20) - 64; size += line.size()) file << line;
    }
    RegistryFile registry(path);
    const std::uint8_t width[4] = {0x5b, 0, 0, 0};
    const auto start = std::chrono::steady_clock::now();
    registry.OpenForWriting(kSettingsKeyPath, kSettingsKeyClass)
        ->SetValue("spalte1", kRegistryDword, width, sizeof(width));
    milliseconds.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    if (registry.TakeFailure()) return 1;
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  std::printf("%.1f\n", milliseconds[milliseconds.size() / 2]);
  return 0;
}
