#pragma once

#include <sys/statvfs.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using StatvfsFunction = std::function<int(const char* path, struct statvfs* result)>;

// What a scan keeps of a mount's statvfs answer.
struct MountSpace {
  std::uint64_t fragment = 0;  // bytes; the block size where no fragment size is given
  std::uint64_t blocks = 0;
  std::uint64_t available = 0;
};

MountSpace SpaceOfStatvfs(const struct statvfs& info);

struct MountAnswer {
  enum class Outcome {
    NoAnswer,  // not in time, or not asked
    Answered,
    Refused,  // the user may not read it (EACCES, EPERM)
    Failed,
  };
  Outcome outcome = Outcome::NoAnswer;
  MountSpace space;
  int error = 0;  // of the call that failed
  // Of a path asked to be resolved: the id of the mount its lookup reached;
  // none when the lookup failed, whose outcome and error the answer then has.
  std::optional<int> mountId;
};

struct AskedMount {
  const char* path;  // the mount point (or a path), held by the caller while it asks
  // Gets a thread of its own, so that its stall holds no other mount.
  bool mayStall = false;
  // A path to look up: the mount it is on is asked too, and the space of
  // that mount's file system.
  bool resolve = false;
};

struct AskedMounts {
  std::vector<MountAnswer> answers;  // by the index of the mount asked
  pid_t asker = 0;                   // 0 when no asker could be started
};

// Asks every mount for its space in one process of its own, whose threads
// ask the mounts that may stall one each and share the others, and waits for
// the answers until `timeout` has passed. The calling process resolves no
// path of any mount.
//
// The asker is the caller's child and holds none of the caller's
// descriptors but its answers' pipe; a later asking reaps it once it has
// ended. It ends as soon as each of its calls has returned: a call that
// stays stuck (a dead NFS server, a FUSE daemon that keeps a request) keeps
// it, and only it, until the call returns.
// Reaps the askers that have ended since their callers stopped waiting for
// them; every asking does first. For a long-lived caller to call as well
// when a child of its ends, so that no asker stays a zombie until the next
// asking.
void ReapEndedAskers();

AskedMounts AskMountsWithin(const StatvfsFunction& query, const std::vector<AskedMount>& mounts,
                            std::chrono::milliseconds timeout);
