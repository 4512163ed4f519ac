#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/mounts/asking_work.h"

// What a scan keeps of a mount's statvfs answer.
struct MountSpace {
  std::uint64_t fragment = 0;  // bytes; the block size where no fragment size is given
  std::uint64_t blocks = 0;
  std::uint64_t available = 0;
};

MountSpace SpaceOfStatvfs(const struct statvfs& info);

struct MountAnswer {
  enum class Outcome {
    NoAnswer,  // not in time, not asked, or its call of an earlier run still waits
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
  // Names the claim on the mount (mount_claim.h), taken before it is asked
  // when it may stall or is a path to resolve, and when its call is overdue
  // otherwise; 0 for none.
  std::uint64_t claimKey = 0;
};

// A file read whole by the asker, under the same deadline as the mounts.
struct AskedFile {
  enum class Outcome {
    Read,
    Missing,     // there is no such file
    Unreadable,  // no regular file, too large, or it could not be read
    NoAnswer,    // its file system did not answer in time
  };
  Outcome outcome = Outcome::NoAnswer;
  std::string text;
  // The reason of Unreadable; of NoAnswer, why no asker could read it (0:
  // its file system did not answer in time).
  int error = 0;
};

struct Asking {
  std::vector<AskedMount> mounts;
  std::string file;  // read whole when not empty
  std::uint64_t largestFile = 1 << 20;
  // The claim on reading the file, as on a mount's call (FileClaimOf).
  std::uint64_t fileClaimKey = 0;
  bool fileMayStall = false;
  // Not empty: the file is rewritten as this asks (FileRewrite), by an asker
  // program alone, instead of read; its text is then the rewrite's outcome.
  std::string rewrite;
  // Called once with the file as soon as it is in (or why it is not), while
  // mounts may still be asked: for a caller that needs it before their
  // answers.
  std::function<void(const AskedFile& file)> fileTaken;
  // Mounts (by index) whose answers a caller needs as soon as they are in,
  // before the others' (the folders a toolkit reads as it starts):
  // `watchedTaken` is called once with theirs, in this order, as soon as
  // each has its answer or can get none any more (its call of another run
  // still waits, or the deadline has passed), and with `asked` false when
  // no asker could ask them.
  std::vector<std::size_t> watched;
  std::function<void(const std::vector<MountAnswer>& answers, bool asked)> watchedTaken;
  // The caller's work that needs no answer, called at most once while the
  // asker asks, once the file and the watched mounts are handed over: it
  // takes no time of its own where the asking takes longer.
  std::function<void()> meanwhile;
};

struct AskerOptions {
  // The asker is a copy of this process made by fork() without exec: no
  // program to load, and it reads the mounts' paths where the caller holds
  // them. Only for a caller that has no other thread when it asks (the
  // report, always): a child forked from a process with threads may only
  // make async-signal-safe calls, and the asker allocates and starts threads.
  // It ends its pipe once its calls have returned, and is reaped by
  // AwaitEndingAskers() rather than waited for while it is taken down.
  bool fork = false;
  // Otherwise the asker program; empty: the asking runs in threads of this
  // process with `query` (for tests: their calls stay in the process).
  std::string program;
  StatvfsFunction query;
  // The name space of the claims; empty: none are made.
  std::string claims;
  std::chrono::milliseconds timeout{2000};
  std::chrono::milliseconds lostAfter{60000};
};

struct AskedMounts {
  std::vector<MountAnswer> answers;  // by the index of the mount asked
  AskedFile file;
  // What kept mounts from being asked (no process or thread could be
  // made), for the user; empty when nothing did.
  std::string problem;
  // An asker took the asking (whatever it could answer); false when none
  // could be had, and nothing was asked at all.
  bool started = false;
};

// Asks every mount for its space and reads the file, in an asker process
// (asker_main.cpp) under one deadline, and waits for the answers until
// `timeout` has passed or the asker has ended. The calling process resolves
// no path of any mount. The asker holds none of the caller's descriptors but
// its two own; it ends as soon as each of its calls has returned, and is
// then reaped before this returns (a forked one by AwaitEndingAskers()). A
// call that stays stuck (a dead NFS
// server, a FUSE daemon that keeps a request) keeps it, and only it, until
// the call returns; a later asking reaps it once it has ended.
AskedMounts AskMountsWithin(const Asking& asking, const AskerOptions& options);

// Reaps the askers that have ended since their callers stopped waiting for
// them; every asking does first. For a long-lived caller to call as well
// when a child of its ends, so that no asker stays a zombie until the next
// asking.
void ReapEndedAskers();

// Reaps the forked askers whose calls have all returned, waiting for each
// to end (it is being taken down); for a caller to call before it exits, so
// that no child outlives a clean run.
void AwaitEndingAskers();

// The asker beside this program (in the build), or where it is installed
// for it.
std::string DefaultAskerProgram();
