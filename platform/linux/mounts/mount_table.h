#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>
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
  // The mount's place in the mount tree; a mount whose parent is not in the
  // table (or is itself) is a root.
  int id = 0;
  int parentId = 0;
  // Of a union (overlay) mount, the directory whose file system answers for
  // its space: its upper layer, or without one its top lower layer; empty
  // for other mounts.
  std::string unionLayer{};
};

// A deque: a table of thousands of mounts grows without a copy of twice its
// size.
using MountTable = std::deque<MountEntry>;

// The mount table in mountinfo form (/proc/self/mountinfo when `path` is
// empty), read in one pass: at thousands of mounts a general mount library
// costs several times the kernel's own listing. The kernel's own table is
// asked of it mount by mount where that is quicker (ReadMountTableByCalls).
// Nothing when it cannot be read; a line that is no mount is skipped.
std::optional<MountTable> ReadMountTable(const std::string& path = {});

// What the mount table does not say about a mount's device. Neither looks
// at a path on the mount or at its source.
struct DeviceFacts {
  // The volume label, "" without one.
  std::function<std::string(const MountEntry& mount)> label;
  std::function<bool(const MountEntry& mount)> removable;
};

// Facts from /dev/disk/by-label and /sys/dev/block, matched by device number.
DeviceFacts SystemDeviceFacts();

// "My\x20Disk" gives "My Disk": the escapes of udev's link names.
std::string DecodeUdevEscapes(const std::string& name);
