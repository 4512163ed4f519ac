#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "survey/drive_answers.h"

// The drive kind's word, as the JSON gives it and a type selection takes it:
// "removable", "fixed", "network", "cdrom", "ramdisk", "unknown".
const char* DriveKindName(std::uint32_t type);

// Types are compared without regard to case.
bool SameType(const std::string& a, const std::string& b);

// A word that can name a type: letters, digits and ". _ + -" ("ext4",
// "fuse.sshfs", "NTFS").
bool IsTypeWord(const std::string& word);

// The drives of the types asked for with -t (none asked: all) and not of
// those left out with -x. A type is a file system as the table shows it
// ("ext4", "tmpfs", "NTFS", "FAT32") or a drive kind ("network",
// "ramdisk"), in any case.
struct TypeSelection {
  std::vector<std::string> shown;
  std::vector<std::string> excluded;

  bool Keeps(const DriveAnswers& drive) const;
};
