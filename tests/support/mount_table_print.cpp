// Prints the live mount table as one of its two readers reads it, or as the
// survey reads it (live), a line an entry: id, parent id, device, root, mount
// point, type, source and union layer, each byte below "!", DEL and
// backslash of a field as "\xNN":
//   mount_table_print calls|text|live
// Exit status 2 where the kernel's mount calls give no table, 1 where the
// table cannot be read.
#include <sys/sysmacros.h>

#include <cstdio>
#include <string>

#include "platform/linux/mounts/mount_table_calls.h"

namespace {

std::string Shown(const std::string& field) {
  std::string shown;
  for (const char c : field) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 0x7f || byte == '\\') {
      char escape[5];
      std::snprintf(escape, sizeof(escape), "\\x%02x", byte);
      shown += escape;
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string reader = argc == 2 ? argv[1] : "";
  if (reader != "calls" && reader != "text" && reader != "live") {
    std::fputs("usage: mount_table_print calls|text|live\n", stderr);
    return 64;
  }
  const bool calls = reader == "calls";
  const auto table = calls              ? ReadMountTableByCalls()
                     : reader == "text" ? ReadMountTable("/proc/self/mountinfo")
                                        : ReadMountTable();
  if (!table) return calls ? 2 : 1;
  for (const MountEntry& entry : *table) {
    std::printf("%d %d %u:%u %s %s %s %s %s\n", entry.id, entry.parentId, major(entry.device),
                minor(entry.device), Shown(entry.root).c_str(), Shown(entry.target).c_str(),
                Shown(entry.fileSystemType).c_str(), Shown(entry.source).c_str(),
                Shown(entry.unionLayer).c_str());
  }
  return 0;
}
