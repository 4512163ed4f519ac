#pragma once

#include <string>
#include <vector>

enum class MountNamespace {
  Private,      // entered
  Unavailable,  // no namespace can be made here (no root, or none allowed)
  Failed,       // made, but a mount of others could not be taken out of it
};

// Moves the calling process into a private mount namespace of its own that
// holds only the mounts the system's folders and `paths` lie on, with /proc,
// /sys and /dev whole. Whatever else is mounted on the machine (other
// programs' drives, another checkout's test mounts, a share whose server is
// gone) is not in it, so the mounts a case makes there are the only others
// it lists, and only the case changes their figures. The reason in `reason`
// unless it is entered.
MountNamespace EnterPrivateMounts(const std::vector<std::string>& paths, std::string& reason);
