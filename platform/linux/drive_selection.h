#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/mount_table.h"

// Which mounted file systems are drives, and their letters and types.

// A mounted file system the user cares about, with its drive letter.
struct LinuxDrive {
  char letter = 0;
  MountEntry mount;
  std::uint32_t type = 0;  // a DriveTypeCode
  std::string label;
};

struct DriveSelection {
  std::vector<LinuxDrive> drives;
  int leftOut = 0;  // drives past Z
};

bool IsNetworkMount(const MountEntry& mount);

// For each entry of the table in mount order, whether a path lookup at its
// mount point no longer reaches it: a later mount on the same point or on a
// directory above it covers it. Read from the table alone, so that no dead
// server is asked.
std::vector<bool> HiddenMounts(const std::vector<MountEntry>& table);

// Local block-device and network file systems that can be seen, without
// pseudo and special ones, without those `keep` refuses and without
// duplicates of one device;
// floppies take A and B, the rest C to Z in table order.
DriveSelection SelectDrives(const std::vector<MountEntry>& table, const DeviceFacts& facts,
                            const std::function<bool(const MountEntry&)>& keep = {});
