/*
 * Decides whether a drive passes the -t and -x selections. Keeps tests the drive against each list
 * through IsOfType, which compares a word with the drive's kind and with its file system by
 * SameType, so one word may match either.
 */
#include "cli/type_selection.h"

#include <algorithm>

namespace {

bool IsOfType(const DriveAnswers& drive, const std::string& type) {
  // A drive without volume data can still match by its kind.
  return SameType(type, DriveKindName(drive.type)) ||
         (drive.volume && SameType(type, drive.volume->fileSystem));
}

}  // namespace

bool SameType(const std::string& a, const std::string& b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  // The sizes are compared first, as std::equal would otherwise read past the end of a shorter
  // `b`.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

const char* DriveKindName(std::uint32_t type) {
  switch (type) {
    case kDriveRemovable:
      return "removable";
    case kDriveFixed:
      return "fixed";
    case kDriveRemote:
      return "network";
    case kDriveCdRom:
      return "cdrom";
    case kDriveRamDisk:
      return "ramdisk";
    default:
      return "unknown";
  }
}

bool IsTypeWord(const std::string& word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '+' || c == '-';
  });
}

bool TypeSelection::Keeps(const DriveAnswers& drive) const {
  const auto ofType = [&drive](const std::string& type) { return IsOfType(drive, type); };
  // Leaving out wins: with -t ext4 -x fixed, a fixed ext4 drive is dropped.
  return (shown.empty() || std::any_of(shown.begin(), shown.end(), ofType)) &&
         std::none_of(excluded.begin(), excluded.end(), ofType);
}
