#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/linux/mounts/mount_table.h"

// Where a path lies, judged from its text and the mount table alone: the
// fallback for a path whose lookup does not answer (a lookup on a dead
// mount stalls, so it is made only in an asker).

// The absolute form of `path` from its text: relative to `workingDirectory`,
// without ".", ".." or doubled slashes. Symbolic links are not followed.
std::string AbsolutePathText(const std::string& path, const std::string& workingDirectory);

// The index of the visible mount whose mount point is the deepest directory
// above `absolutePath` (or it), by text; SIZE_MAX when there is none.
std::size_t MountOfPathText(const MountTable& table, const std::vector<bool>& visible,
                            const std::string& absolutePath);
