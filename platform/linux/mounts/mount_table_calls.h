#pragma once

#include <optional>

#include "platform/linux/mounts/mount_table.h"

// The live mount table asked of the kernel mount by mount (listmount and
// statmount), at thousands of mounts on several threads: the entries
// /proc/self/mountinfo lists, in its order and with its fields decoded, in a
// fraction of the time its one listing takes. Nothing where the calls are
// missing, refused (a filter of system calls) or cannot say every field.
std::optional<MountTable> ReadMountTableByCalls();

// Whether the calls read the table sooner than its text: not on one
// processor, where a call a mount costs more than the kernel's one listing.
bool MountCallsAreQuicker();
