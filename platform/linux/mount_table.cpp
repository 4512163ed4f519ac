/*
 * Reads the mount table through libmount and supplies facts about the block devices behind the
 * mounts. ReadMountTable copies the table into entries of its own. SystemDeviceFacts collects the
 * volume labels once, decoding udev's link names, and returns two functions that find a device by
 * its number: one looks in the collected labels, the other reads sysfs at each call.
 */
#include "platform/linux/mount_table.h"

#include <libmount/libmount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cctype>
#include <filesystem>
#include <map>

#include "platform/linux/file_text.h"

std::optional<std::vector<MountEntry>> ReadMountTable(const std::string& path) {
  std::vector<MountEntry> entries;
  libmnt_table* table = mnt_new_table();
  if (table == nullptr) return std::nullopt;
  const int parsed = path.empty() ? mnt_table_parse_mtab(table, nullptr)
                                  : mnt_table_parse_file(table, path.c_str());
  libmnt_iter* iterator = mnt_new_iter(MNT_ITER_FORWARD);
  libmnt_fs* fs = nullptr;
  while (parsed == 0 && iterator != nullptr && mnt_table_next_fs(table, iterator, &fs) == 0) {
    // libmount gives null for a field an entry lacks, and its strings belong to the table, so they
    // are copied before the table is released.
    const auto text = [](const char* value) { return value != nullptr ? std::string(value) : ""; };
    entries.push_back({text(mnt_fs_get_source(fs)), text(mnt_fs_get_target(fs)),
                       text(mnt_fs_get_fstype(fs)), text(mnt_fs_get_root(fs)), mnt_fs_get_devno(fs),
                       mnt_fs_get_id(fs), mnt_fs_get_parent_id(fs)});
    // An entry that names no root counts as a mount of the whole file system.
    if (entries.back().root.empty()) entries.back().root = "/";
  }
  mnt_free_iter(iterator);
  mnt_unref_table(table);
  if (parsed != 0) return std::nullopt;
  return entries;
}

std::string DecodeUdevEscapes(const std::string& name) {
  std::string decoded;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // "My\x20Disk" gives "My Disk". A backslash not followed by x and two hex digits is kept as it
    // stands, also near the end of the name.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
      decoded += static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16));
      // The loop's own step passes the fourth character of the escape.
      i += 3;
    } else {
      decoded += name[i];
    }
  }
  return decoded;
}

DeviceFacts SystemDeviceFacts() {
  namespace fs = std::filesystem;
  std::map<dev_t, std::string> labels;
  std::error_code error;
  // With an error code given, a missing directory yields no links instead of an exception, and the
  // labels stay empty.
  for (const auto& link : fs::directory_iterator("/dev/disk/by-label", error)) {
    struct stat device {};
    // stat follows the link, so st_rdev is the number of the device itself, which mount.device is
    // compared with below.
    if (::stat(link.path().c_str(), &device) == 0 && S_ISBLK(device.st_mode)) {
      labels[device.st_rdev] = DecodeUdevEscapes(link.path().filename().string());
    }
  }
  DeviceFacts facts;
  // The map is captured by value because the function outlives this call.
  facts.label = [labels](const MountEntry& mount) {
    const auto found = labels.find(mount.device);
    return found != labels.end() ? found->second : std::string{};
  };
  facts.removable = [](const MountEntry& mount) {
    // A partition's removable flag is its disk's: /sys/dev/block/8:17/../removable.
    const std::string block = "/sys/dev/block/" + std::to_string(major(mount.device)) + ":" +
                              std::to_string(minor(mount.device));
    // A whole disk has the flag in its own directory. A partition has none there, so the first
    // read gives "" and the folder above its real place in sysfs, the disk's, is tried.
    for (const std::string& flag : {block + "/removable", block + "/../removable"}) {
      const std::string removable = ReadFileText(flag);
      if (!removable.empty()) return removable[0] == '1';
    }
    return false;
  };
  return facts;
}
