#include "platform/linux/mounts/mount_table.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <filesystem>
#include <map>
#include <string_view>

#include "platform/linux/file_text.h"
#include "platform/linux/mounts/mount_table_calls.h"
#include "platform/linux/mounts/mount_text.h"

namespace {

int Number(std::string_view field) {
  int value = 0;
  std::from_chars(field.data(), field.data() + field.size(), value);
  return value;
}

// "36 35 98:0 /root /mount/point rw,noatime master:1 - ext3 /dev/sda1 rw":
// ids, device, root, mount point, options, optional fields up to "-", then
// type, source and the file system's options; into `entry`, which is new.
// False for a line that is no mount.
bool ParseMountInfoLine(std::string_view line, MountEntry& entry) {
  std::string_view fields[12];
  std::size_t count = 0;
  std::size_t separator = std::string_view::npos;
  for (std::size_t start = 0; start <= line.size() && count < 12;) {
    std::size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view field = line.substr(start, end - start);
    if (field == "-" && count >= 6 && separator == std::string_view::npos) {
      separator = count;
    } else if (count < 6 || separator != std::string_view::npos) {
      fields[count++] = field;
      if (separator != std::string_view::npos && count == separator + 3) break;
    }
    start = end + 1;
  }
  if (separator == std::string_view::npos || count < separator + 2) return false;
  const std::string_view device = fields[2];
  const std::size_t colon = device.find(':');
  if (colon == std::string_view::npos) return false;
  entry.id = Number(fields[0]);
  entry.parentId = Number(fields[1]);
  entry.device = makedev(Number(device.substr(0, colon)), Number(device.substr(colon + 1)));
  entry.root = DecodedMountText(fields[3]);
  entry.target = DecodedMountText(fields[4]);
  entry.fileSystemType = DecodedMountText(fields[separator]);
  entry.source = DecodedMountText(fields[separator + 1]);
  if (entry.fileSystemType == "overlay" && count > separator + 2) {
    entry.unionLayer = UnionLayer(fields[separator + 2]);
  }
  return true;
}

}  // namespace

std::optional<MountTable> ReadMountTable(const std::string& path) {
  const int descriptor =
      ::open(path.empty() ? "/proc/self/mountinfo" : path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  // The kernel's own table, not a file put over it, is asked of the kernel
  // mount by mount where that is quicker.
  struct statfs fileSystem {};
  if (path.empty() && ::fstatfs(descriptor, &fileSystem) == 0 &&
      fileSystem.f_type == PROC_SUPER_MAGIC && MountCallsAreQuicker()) {
    if (auto table = ReadMountTableByCalls()) {
      ::close(descriptor);
      return table;
    }
  }
  // The kernel's table has no size to read up front: read to its end,
  // parsing each line as it comes, so that only a partial line is held.
  MountTable entries;
  std::string partial;
  // Each entry is parsed where it stays, and taken back if it is no mount.
  const auto parse = [&entries](std::string_view line) {
    if (!ParseMountInfoLine(line, entries.emplace_back())) entries.pop_back();
  };
  char buffer[65536];
  ssize_t got = 0;
  while ((got = ::read(descriptor, buffer, sizeof(buffer))) > 0) {
    std::string_view chunk(buffer, static_cast<std::size_t>(got));
    for (std::size_t end = chunk.find('\n'); end != std::string_view::npos;
         end = chunk.find('\n')) {
      if (partial.empty()) {
        parse(chunk.substr(0, end));
      } else {
        partial.append(chunk.substr(0, end));
        parse(partial);
        partial.clear();
      }
      chunk.remove_prefix(end + 1);
    }
    partial.append(chunk);
  }
  ::close(descriptor);
  if (got < 0) return std::nullopt;
  if (!partial.empty()) parse(partial);
  return entries;
}

std::string DecodeUdevEscapes(const std::string& name) {
  std::string decoded;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
      decoded += static_cast<char>(std::stoi(name.substr(i + 2, 2), nullptr, 16));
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
  for (const auto& link : fs::directory_iterator("/dev/disk/by-label", error)) {
    struct stat device {};
    if (::stat(link.path().c_str(), &device) == 0 && S_ISBLK(device.st_mode)) {
      labels[device.st_rdev] = DecodeUdevEscapes(link.path().filename().string());
    }
  }
  DeviceFacts facts;
  facts.label = [labels](const MountEntry& mount) {
    const auto found = labels.find(mount.device);
    return found != labels.end() ? found->second : std::string{};
  };
  facts.removable = [](const MountEntry& mount) {
    // A partition's removable flag is its disk's: /sys/dev/block/8:17/../removable.
    const std::string block = "/sys/dev/block/" + std::to_string(major(mount.device)) + ":" +
                              std::to_string(minor(mount.device));
    for (const std::string& flag : {block + "/removable", block + "/../removable"}) {
      const std::string removable = ReadFileText(flag);
      if (!removable.empty()) return removable[0] == '1';
    }
    return false;
  };
  return facts;
}
