#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/mounts/mount_table.h"

// Which mounted file systems are drives, in which order, and their types.

// A mounted file system the user cares about.
struct LinuxDrive {
  // Its mount's texts, in the table it was selected from, which outlives it:
  // a drive holds no copy of them (a survey keeps its drives' texts alone).
  std::string_view target;
  std::string_view source;
  std::string_view fileSystemType;
  std::uint32_t type = 0;  // a DriveTypeCode
  std::string label;
  bool floppy = false;  // shown only with floppies on
};

struct DriveSelection {
  std::vector<LinuxDrive> drives;
  int unreadable = 0;  // mounts the user may not read
};

bool IsNetworkMount(const MountEntry& mount);

// For each entry of the table, whether a path lookup at its mount point ends
// on it, from the mount tree (mount and parent ids), whatever the table's
// order: a mount is hidden by a mount stacked on it (its child on the same
// point), by another mount of its parent on the same point or on a directory
// above it, and with its parent. A lookup starts on the table's root and
// does not enter a mount stacked on the root.
std::vector<bool> VisibleMounts(const MountTable& table);

// A mount worth asking for its space, and whether asking it may stall: it,
// or a mount its path lookup passes, is served by another process or
// machine (network, FUSE), or it answers for layers elsewhere (overlay).
struct CandidateMount {
  const MountEntry* mount;  // in the table it was chosen from
  bool mayStall = false;
};

// The visible mounts of types that may hold storage, without pseudo and
// special ones, one per device (the whole file system before a bind of a
// deeper directory, then the shorter mount point), in the table order of the
// device's first mount. None of them is asked anything.
std::vector<CandidateMount> CandidateMounts(const MountTable& table);

// Every mount, floppies first, then the rest in their order; one per mount
// point (the first). The drives' texts are those of the mounts given. When
// given, `lastOnPoint` gets for each drive the index in `mounts` of the last
// mount on its point.
DriveSelection OrderDrives(const std::vector<const MountEntry*>& mounts, const DeviceFacts& facts,
                           std::vector<std::size_t>* lastOnPoint = nullptr);

// The candidates that `keep` keeps, in order; the drives point into `table`.
DriveSelection SelectDrives(const MountTable& table, const DeviceFacts& facts,
                            const std::function<bool(const MountEntry&)>& keep = {});
