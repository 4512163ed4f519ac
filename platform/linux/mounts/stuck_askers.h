#pragma once

#include <sys/types.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A mount as the kernel knows it while it stays mounted: its id and device.
using MountKey = std::pair<int, std::uint64_t>;

// The user's record of askers still stuck on a mount, shared by every run of
// the report and every scan of the window, so that a dead mount holds one
// stuck asker, not one a run. It lives in the user's runtime directory
// ($XDG_RUNTIME_DIR/volarik, or a private /tmp/volarik-UID), and is trusted
// only where the directory and the file are the user's own and no one else
// may write them; an asker counts as stuck only while a process of the user
// with its PID and its start time lives.
class StuckAskers {
 public:
  // An empty directory keeps no record: every mount is asked.
  explicit StuckAskers(std::string directory);

  static std::string DefaultDirectory();

  // The mounts whose recorded asker still lives.
  std::set<MountKey> StillStuck() const;

  // Records that `asker` did not answer for `mounts`; entries whose asker
  // ended go.
  void Record(const std::vector<MountKey>& mounts, pid_t asker) const;

 private:
  std::string directory_;
};

// The start time of a process of this user, in clock ticks since boot; 0
// when there is none, or it has ended.
std::uint64_t StartTimeOfOwnProcess(pid_t pid);
