#pragma once

#include <optional>
#include <string>

// Larger files are no system flag, process status or record of our own:
// they are not read. (The settings file has its own limit.)
inline constexpr long kLargestFileText = 1 << 20;

// The whole content of a regular file of at most `largest` bytes, "" when
// it cannot be read or is something else (a FIFO, a device such as
// /dev/zero). Plain system calls: the report starts no C++ stream or locale
// machinery.
std::string ReadFileText(const std::string& path, long largest = kLargestFileText);

// The same for a file that is about to be rewritten: "" when there is no
// file, nothing when one is there but cannot be read as text (so that a
// write does not replace what it could not read).
std::optional<std::string> ReadExistingFileText(const std::string& path,
                                                long largest = kLargestFileText);
