#pragma once

#include <sys/statvfs.h>

#include <functional>
#include <string>

#include "platform/linux/mounts/asking_area.h"

using StatvfsFunction = std::function<int(const char* path, struct statvfs* result)>;

// Rewrites the file at `path` as `request` asks; why it was left as it was,
// empty when it was rewritten.
using FileRewrite = std::function<std::string(const char* path, const char* request)>;

// Asks every mount of the area with `query` and reads its file to
// `textDescriptor` (or rewrites it with `rewrite`, where the area asks for
// that, and sends the outcome; the writing end is shut once every call has
// returned), then returns once every call it made has returned. No
// answer waits behind another mount's call: a mount that may stall has a
// thread of its own, the others share a few threads (the calling one among
// them, under a watchdog thread), and a shared thread
// whose call takes longer than a moment is left to it while a new one goes
// on with the rest. A mount (and the file) is claimed (mount_claim.h) before
// it is asked when it may stall, when its call looks a path up (a path to
// resolve, the file) or late claims are marked, and when its call is overdue
// otherwise. The answers go into the slots as they come; when a
// thread cannot be made, the flag says so and the mounts no thread took stay
// Waiting. `paths` holds each slot's path where the area holds none of them
// (an asker forked from its caller, which sees the caller's memory); null:
// each slot's path is in the area. Where the calls still outstanding are all
// other runs' calls too (their claims showed it once overdue), `leave`, when
// given, is called and must not return: an asker process ends, and those
// calls with it; it is called too in place of the return, so that an asker
// process ends without waiting for its watchdog.
void AskEveryMount(AskingHeader& area, const char* const* paths, const StatvfsFunction& query,
                   int textDescriptor, const std::function<void()>& leave = {},
                   const FileRewrite& rewrite = {});
