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

// The drives that mounts make, worked out before it is known which of them
// are kept (while they are asked): each mount's drive, and the mount before
// it on its point.
class DrivePlan {
 public:
  DrivePlan() = default;
  // The drives' texts are those of the mounts given.
  DrivePlan(const std::vector<const MountEntry*>& mounts, const DeviceFacts& facts);

  // Each mount's drive, by its index: their views may be set to copies of
  // their texts.
  std::vector<LinuxDrive>& Drives() { return drives_; }
  // Once: the drives of the mounts kept (by index), floppies first, then the
  // rest in their order; one per mount point (the first kept).
  // `lastOnPoint` gets for each drive the index of the last mount kept on
  // its point.
  DriveSelection Pick(const std::vector<bool>& kept, std::vector<std::size_t>& lastOnPoint);

 private:
  std::vector<LinuxDrive> drives_;
  std::vector<std::size_t> before_;  // by mount, the one before it on its point; SIZE_MAX: none
};

// The candidates that `keep` keeps, in order; the drives point into `table`.
DriveSelection SelectDrives(const MountTable& table, const DeviceFacts& facts,
                            const std::function<bool(const MountEntry&)>& keep = {});
