#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// One line of the kernel's mount table.
struct MountEntry {
  std::string source;
  std::string target;
  std::string fileSystemType;
  std::string root;  // the directory of the file system mounted there; "/" unless a bind
  dev_t device = 0;
};

// The mount table in mountinfo form, through libmount: the running
// system's when `path` is empty. Nothing when it cannot be read.
std::optional<std::vector<MountEntry>> ReadMountTable(const std::string& path = {});

// What the mount table does not say about a block device.
struct DeviceFacts {
  // The volume label of a device path, "" without one.
  std::function<std::string(const std::string& device)> label;
  std::function<bool(const std::string& device)> removable;
};

// Facts from /dev/disk/by-label and /sys/block.
DeviceFacts SystemDeviceFacts();

// "My\x20Disk" gives "My Disk": the escapes of udev's link names.
std::string DecodeUdevEscapes(const std::string& name);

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
