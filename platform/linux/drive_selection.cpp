/*
 * Chooses which mounts of a Linux mount table appear as drives and gives each a letter, a type and
 * a label. SelectDrives first drops hidden mounts, those that are not drives and those the
 * caller's filter refuses. It then merges mounts of one device and hands out letters in the order
 * that remains. The decisions rest on file system type, source and mount point; DeviceFacts is
 * asked only about sources under /dev/.
 */
#include "platform/linux/drive_selection.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>

#include "survey/drive_image.h"

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool IsUnder(std::string_view path, std::string_view directory) {
  // The slash test keeps whole path components: "/snap/core" is under "/snap", "/snapshots" is
  // not. `directory` must come without a closing slash.
  return path == directory || (StartsWith(path, directory) && path.size() > directory.size() &&
                               path[directory.size()] == '/');
}

constexpr std::array kPseudoTypes = {
    "proc", "sysfs", "cgroup", "cgroup2", "devpts", "devtmpfs", "mqueue", "debugfs", "tracefs",
    "securityfs", "pstore", "efivarfs", "bpf", "autofs", "binfmt_misc", "fusectl", "configfs",
    "hugetlbfs", "nsfs", "rpc_pipefs", "selinuxfs", "fuse.gvfsd-fuse", "fuse.portal",
    // FUSE file systems that hold no storage of their own.
    "fuse.lxcfs", "fuse.xdg-document-portal", "fuse.doc", "fuse.snapfuse", "fuse.appimagekit"};

constexpr std::array kNetworkTypes = {
    "nfs",   "nfs4", "afs",  "coda",  "ceph",           "glusterfs", "9p",  "fuse.sshfs",
    "smbfs", "smb3", "cifs", "ncpfs", "fuse.glusterfs", "lustre",    "gfs2"};

constexpr std::array kSystemDirectories = {"/dev", "/run", "/sys", "/proc"};
constexpr std::array kContainerStorage = {"/var/lib/docker", "/var/lib/containers",
                                          "/run/containerd", "/run/docker"};

template <std::size_t N>
bool Contains(const std::array<const char*, N>& list, std::string_view value) {
  // Comparing with a string_view compares the characters, not the pointers.
  return std::any_of(list.begin(), list.end(), [&](const char* item) { return value == item; });
}

template <std::size_t N>
bool UnderAny(const std::array<const char*, N>& directories, std::string_view path) {
  return std::any_of(directories.begin(), directories.end(),
                     [&](const char* directory) { return IsUnder(path, directory); });
}

bool IsRamDisk(const MountEntry& mount) {
  return mount.fileSystemType == "tmpfs" || mount.fileSystemType == "ramfs";
}

// The order matters: exclusions by type and place come before the broader rules that accept
// network, FUSE and device mounts. zfs and btrfs pass whatever their source is.
bool IsDrive(const MountEntry& mount) {
  const std::string& type = mount.fileSystemType;
  if (Contains(kPseudoTypes, type)) return false;
  // A tmpfs on "/dev/shm" is left out, one on "/tmp" counts.
  if (IsRamDisk(mount)) return !UnderAny(kSystemDirectories, mount.target);
  if (type == "overlay") return !UnderAny(kContainerStorage, mount.target);
  if (type == "squashfs" && IsUnder(mount.target, "/snap")) return false;
  if (IsNetworkMount(mount)) return true;
  // FUSE file systems that keep storage (mergerfs, gocryptfs, s3fs, rclone
  // and the like), whatever their source.
  if (type == "fuse" || type == "fuseblk" || StartsWith(type, "fuse.")) return true;
  // Other local file systems count when they stand on a device.
  return StartsWith(mount.source, "/dev/") || type == "zfs" || type == "btrfs";
}

bool IsFloppy(const MountEntry& mount) {
  // "/dev/fd" has 7 characters, so index 7 is the first one after it: "/dev/fd0" passes, "/dev/fd"
  // alone does not.
  return StartsWith(mount.source, "/dev/fd") && mount.source.size() > 7 &&
         std::isdigit(static_cast<unsigned char>(mount.source[7]));
}

std::uint32_t TypeOf(const MountEntry& mount, const DeviceFacts& facts) {
  if (IsNetworkMount(mount)) return kDriveRemote;
  if (IsRamDisk(mount)) return kDriveRamDisk;
  const std::string& type = mount.fileSystemType;
  // Tested before removability, so a disc in a removable device still counts as a CD-ROM. An image
  // file mounted as iso9660 does too.
  if (type == "iso9660" || type == "udf" || StartsWith(mount.source, "/dev/sr")) {
    return kDriveCdRom;
  }
  if (IsFloppy(mount) || (StartsWith(mount.source, "/dev/") && facts.removable(mount.source))) {
    return kDriveRemovable;
  }
  return kDriveFixed;
}

// Of two mounts of one device the whole file system wins over a bind of a
// deeper directory, then the shorter mount point.
bool Preferred(const MountEntry& candidate, const MountEntry& kept) {
  const bool candidateWhole = candidate.root == "/";
  const bool keptWhole = kept.root == "/";
  if (candidateWhole != keptWhole) return candidateWhole;
  // On equal lengths the answer is false and the mount seen first stays.
  return candidate.target.size() < kept.target.size();
}

}  // namespace

bool IsNetworkMount(const MountEntry& mount) {
  const std::string& type = mount.fileSystemType;
  if (Contains(kNetworkTypes, type)) return true;
  // Catches "host:/export" under any type. The slash test spares local device paths that contain a
  // colon.
  if (mount.source.find(':') != std::string::npos && !StartsWith(mount.source, "/")) return true;
  return StartsWith(mount.source, "//") && (type == "smbfs" || type == "smb3" || type == "cifs");
}

// Walks the table backwards, collecting the mount points of later entries. An entry is hidden when
// a later one is mounted on the same path or on a directory above it. With "/mnt/a" followed by
// "/mnt", the first is hidden; in the opposite order both stay visible.
std::vector<bool> HiddenMounts(const std::vector<MountEntry>& table) {
  std::vector<bool> hidden(table.size(), false);
  // The views point into the strings of `table`, which stays unchanged during the call.
  std::unordered_set<std::string_view> later;
  for (std::size_t i = table.size(); i-- > 0;) {
    std::string_view path = table[i].target;
    for (;;) {
      if (later.count(path) != 0) {
        hidden[i] = true;
        break;
      }
      const std::size_t slash = path.rfind('/');
      // Without the stop at "/", the step below would yield "/" again and the loop would not end.
      if (path == "/" || slash == std::string_view::npos) break;
      // "/mnt/a" leads to "/mnt", and "/mnt" to "/"; cutting at position 0 would give an empty
      // path and miss the root.
      path = slash == 0 ? std::string_view("/") : path.substr(0, slash);
    }
    // Added only after the check, or the entry would hide itself. Hidden entries are added too.
    later.insert(table[i].target);
  }
  return hidden;
}

DriveSelection SelectDrives(const std::vector<MountEntry>& table, const DeviceFacts& facts,
                            const std::function<bool(const MountEntry&)>& keep) {
  // Only what a path lookup reaches, one mount per device, in the table
  // order of the first one seen.
  const std::vector<bool> hidden = HiddenMounts(table);
  std::vector<MountEntry> unique;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const MountEntry& mount = table[i];
    if (hidden[i] || !IsDrive(mount) || (keep && !keep(mount))) continue;
    const auto same = std::find_if(unique.begin(), unique.end(), [&](const MountEntry& kept) {
      // Device number 0 does not identify a device, so such mounts are never merged.
      return kept.device == mount.device && mount.device != 0;
    });
    if (same == unique.end()) {
      unique.push_back(mount);
    } else if (Preferred(mount, *same)) {
      *same = mount;
    }
  }

  DriveSelection selection;
  char nextFloppy = 'A';
  char nextDrive = 'C';
  for (const MountEntry& mount : unique) {
    char letter = 0;
    // Floppies get A and B; a third one falls through and takes the next letter from C on, like
    // other drives.
    if (IsFloppy(mount) && nextFloppy <= 'B') {
      letter = nextFloppy++;
    } else if (nextDrive <= 'Z') {
      letter = nextDrive++;
    } else {
      // With C to Z used up, the mount is only counted.
      ++selection.leftOut;
      continue;
    }
    const std::string label = StartsWith(mount.source, "/dev/") ? facts.label(mount.source) : "";
    selection.drives.push_back({letter, mount, TypeOf(mount, facts), label});
  }
  // A floppy can follow other drives in the table, so letters are not yet in order here. They are
  // unique, so no ties arise.
  std::sort(selection.drives.begin(), selection.drives.end(),
            [](const LinuxDrive& a, const LinuxDrive& b) { return a.letter < b.letter; });
  return selection;
}
