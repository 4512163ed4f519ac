#pragma once

#include <sys/types.h>

#include <cstdint>

// The memory a caller shares with the asker that asks its mounts: the
// mounts to ask, written by the caller before the asker starts, and each
// one's answer, written by the asker as it comes. The caller reads a slot's
// answer once its state says it is there; what is still being asked when the
// caller stops waiting is left to the asker alone.

// What has become of a mount, in its slot.
enum class SlotState : std::uint32_t {
  Waiting = 0,        // no thread has taken it yet
  Asking = 1,         // its call is outstanding
  Answered = 2,       // the call returned: `error` and the figures are there
  HeldElsewhere = 3,  // an asker of another run still waits on its call
};

struct AskingSlot {
  std::uint32_t path = 0;      // offset of its mount point or path (ending in a zero byte)
  std::uint32_t asks = 0;      // kClaimFirst, kResolve
  std::uint64_t claimKey = 0;  // names the claim on this mount
  std::uint32_t state = 0;     // a SlotState, read and written atomically
  std::int32_t error = 0;      // errno of the call; 0 when it answered
  std::int64_t mountId = -1;   // of the mount a path resolved to
  std::uint64_t fragment = 0;
  std::uint64_t blocks = 0;
  std::uint64_t available = 0;
};

// What a slot asks beside the space.
inline constexpr std::uint32_t kClaimFirst = 1;  // claimed before it is asked: it may stall
inline constexpr std::uint32_t kResolve = 2;     // a path: the mount it is on too

// Set in `flags` by the asker.
inline constexpr std::uint32_t kThreadsFailed = 1;

struct AskingHeader {
  std::uint32_t magic = 0;
  std::uint32_t count = 0;         // slots, which follow the header
  std::uint32_t textPath = 0;      // offset of a file to read whole; 0 for none
  std::uint32_t flags = 0;         // read and written atomically
  std::uint64_t size = 0;          // of the whole area
  std::int64_t lostAfterMs = 0;    // a claim older than this is taken for a lost call
  std::uint32_t claimSpace = 0;    // offset of the claims' name space; 0: no claims
  std::uint32_t textAsks = 0;      // kClaimFirst for the file, or 0
  std::uint64_t textLargest = 0;   // a larger file is not read
  std::uint64_t textClaimKey = 0;  // names the claim on reading the file; 0 for none
  // The caller's deadline on the steady clock (CLOCK_MONOTONIC), in ns: a
  // call not begun by then is not made.
  std::int64_t deadlineNs = 0;
  // Offset of a rewrite's request (FileRewrite): the file is rewritten, not
  // read, and its text is the rewrite's outcome; 0 for a read.
  std::uint32_t textRewrite = 0;

  AskingSlot* Slots() { return reinterpret_cast<AskingSlot*>(this + 1); }
  const char* Text(std::uint32_t offset) const {
    return reinterpret_cast<const char*>(this) + offset;
  }
};

inline constexpr std::uint32_t kAskingMagic = 0x766f6c31;  // "vol1"

// The asker's descriptors: the area (a memory file), and the pipe that
// carries the read file's text and ends when the asker does.
inline constexpr int kAreaDescriptor = 3;
inline constexpr int kTextDescriptor = 4;

// How the text of the file read comes down the pipe: this, then `length`
// bytes.
struct TextRecord {
  // 0 when it was read; ENOENT when there is none; kTextHeldElsewhere.
  std::int32_t error = 0;
  std::uint32_t length = 0;
};

// Not read: an asker of another run still waits on reading it.
inline constexpr std::int32_t kTextHeldElsewhere = -1;
