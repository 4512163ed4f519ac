#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/linux/mounts/lookup_holders.h"
#include "platform/linux/mounts/mount_asker.h"

// Which of some folders lie on a file system that does not answer, told as
// soon as the survey's asking knows it, for a caller that must not look
// there before (a toolkit that reads them as it starts).
//
// Has `asking` watch the mounts of `folders` that may stall among the
// candidates of `holders` (the first mounts asked, in their order), and tell
// `judged`, for each folder, whether it lies (as `holders` finds it) on one
// that did not answer in time or whose call of another run still waits. A
// folder elsewhere, an empty one, or every one when no asker could ask, is
// not stalled; where no folder lies on a mount that may stall, `judged` is
// called at once. A folder's path ends in "/", so that a folder that is a
// mount point is on that mount.
void WatchFolders(const std::vector<std::string>& folders, const LookupHolders& holders,
                  const std::function<void(const std::vector<bool>& stalled)>& judged,
                  Asking& asking);
