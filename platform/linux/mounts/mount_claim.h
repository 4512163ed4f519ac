#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <chrono>
#include <cstdint>

// A run's claim on a mount it is about to ask: a listening socket in the
// abstract name space, named after the program, the user and the mount,
// which only one socket can hold at a time and which the kernel closes when
// its process ends. A claim lives while its call is outstanding, so a run
// that finds a mount claimed by an asker of the same user knows that call
// still waits and does not ask again. Nothing on a disk is read or written:
// no file of another user, no link and no lock can hold or mislead it,
// wherever the runtime folder is.
enum class ClaimOutcome {
  Taken,          // the descriptor holds it; closing it gives it up
  HeldElsewhere,  // an asker of this user holds it
  Untaken,        // none could be had: the mount is asked without one
};

struct MountClaim {
  ClaimOutcome outcome = ClaimOutcome::Untaken;
  int descriptor = -1;
};

// Claims the mount `key` in the name space `space` (the program's, or a
// test's own). A claim that another user holds is not trusted: a name of its
// own is tried instead, a few at most. A claim of this user's is waited for
// up to `releaseWait`, a few times at most: a call on a mount that answers
// gives it up within moments, and is then taken; one still being taken (its
// name bound, not listened on yet) is waited for as long, and then counts as
// held too. A claim held longer than `lostAfter` by an asker of this program
// is a call its server lost: that asker is ended, so that a later run asks
// the mount again, and the mount counts as held this time.
MountClaim ClaimMount(const char* space, std::uint64_t key, std::chrono::milliseconds lostAfter,
                      std::chrono::milliseconds releaseWait = {});

// How long a run waits for another's claim on a mount it is about to ask.
inline constexpr std::chrono::milliseconds kClaimReleaseWait{50};

// The mark that an asker of this user holds claims it took late: on calls
// that became overdue on mounts not known to stall, which runs claim only
// then. While it is there, a run claims every mount before it asks it, so
// that it never asks such a mount again. Marked() costs a connection
// attempt on each of its few names; Mark() gives the descriptor that holds the mark, or -1 where it
// is held already or cannot be had. Another user's mark is not taken for one:
// the mark has a few names, as a claim has.
bool LateClaimsMarked(const char* space);
int MarkLateClaims(const char* space);

// Every asker that holds late claims holds the mark, so that it stays there
// until the last of them ends, in whatever order they end: only one can
// take it, the others hold copies of its descriptor. RequestMarkCopy()
// looks for the mark as Marked() does and keeps the connection; its holder
// answers every connection with a copy (AnswerMarkLookers()), which
// ReceiveMarkCopy() takes once it has come: -1 until then. The request is
// closed (and -1) once it is over, with a copy or without one (its holder
// ended first). Another user's mark is not asked for a copy.
int RequestMarkCopy(const char* space);
int ReceiveMarkCopy(int& request);
void AnswerMarkLookers(int mark);

// The abstract name of the user's claim on a mount: the first of a few that
// are tried.
socklen_t ClaimAddress(sockaddr_un& address, const char* space, uid_t user, std::uint64_t key,
                       int name);

// The program's name space of claims.
inline constexpr const char* kClaimSpace = "volarik";

// The name the asker's process goes by (its first thread's name).
inline constexpr const char* kAskerProcessName = "volarik-asker";

// The start time of a process of this user, in clock ticks since boot; 0
// when there is none, or it has ended.
std::uint64_t StartTimeOfOwnProcess(pid_t pid);
