#pragma once

#include <sys/types.h>

#include <string>

// A folder of this process's own that goes with the process however it
// ends, a SIGTERM, a SIGKILL or a crash included: a helper process that
// holds nothing of the caller's but the reading end of a pipe, whose
// writing end this process alone holds, waits for that end and then
// removes the folder itself (RemoveFolder), needing no program of the
// system's. A handler of the signal could not: it would wait to
// run in a thread stuck in the kernel (a lookup on a dead server), and so
// keep the process from ending on the signal.
class FolderRemovedAtExit {
 public:
  FolderRemovedAtExit() = default;
  FolderRemovedAtExit(const FolderRemovedAtExit&) = delete;
  FolderRemovedAtExit& operator=(const FolderRemovedAtExit&) = delete;
  ~FolderRemovedAtExit() { RemoveNow(); }

  // The errno of a helper that could not be started, or 0.
  int Start(const std::string& folder);

  // Removes the folder and its contents now, and ends the helper.
  void RemoveNow();

 private:
  std::string folder_;
  pid_t helper_ = 0;
  int end_ = -1;
};
