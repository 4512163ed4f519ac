#include "platform/linux/mounts/drive_selection.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "platform/linux/mounts/flat_index.h"
#include "survey/drive_type.h"

namespace {

using namespace std::string_view_literals;

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool IsUnder(std::string_view path, std::string_view directory) {
  return path == directory || (StartsWith(path, directory) && path.size() > directory.size() &&
                               path[directory.size()] == '/');
}

// Views, so that a comparison measures no literal.
constexpr std::array kPseudoTypes = {
    // rootfs: the kernel's first RAM file system, under the system's root.
    "rootfs"sv, "proc"sv, "sysfs"sv, "cgroup"sv, "cgroup2"sv, "devpts"sv, "devtmpfs"sv, "mqueue"sv,
    "debugfs"sv, "tracefs"sv, "securityfs"sv, "pstore"sv, "efivarfs"sv, "bpf"sv, "autofs"sv,
    "binfmt_misc"sv, "fusectl"sv, "configfs"sv, "hugetlbfs"sv, "nsfs"sv, "rpc_pipefs"sv,
    "selinuxfs"sv, "fuse.gvfsd-fuse"sv, "fuse.portal"sv,
    // FUSE file systems that hold no storage of their own.
    "fuse.lxcfs"sv, "fuse.xdg-document-portal"sv, "fuse.doc"sv, "fuse.snapfuse"sv,
    "fuse.appimagekit"sv};

constexpr std::array kNetworkTypes = {
    "nfs"sv,        "nfs4"sv,  "afs"sv,  "coda"sv, "ceph"sv,  "glusterfs"sv,      "9p"sv,
    "fuse.sshfs"sv, "smbfs"sv, "smb3"sv, "cifs"sv, "ncpfs"sv, "fuse.glusterfs"sv, "lustre"sv,
    "gfs2"sv};

constexpr std::array kSystemDirectories = {"/dev"sv, "/run"sv, "/sys"sv, "/proc"sv};
constexpr std::array kContainerStorage = {"/var/lib/docker"sv, "/var/lib/containers"sv,
                                          "/run/containerd"sv, "/run/docker"sv};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& list, std::string_view value) {
  return std::any_of(list.begin(), list.end(),
                     [&](std::string_view item) { return value == item; });
}

template <std::size_t N>
bool UnderAny(const std::array<std::string_view, N>& directories, std::string_view path) {
  return std::any_of(directories.begin(), directories.end(),
                     [&](std::string_view directory) { return IsUnder(path, directory); });
}

bool IsRamDisk(const MountEntry& mount) {
  return mount.fileSystemType == "tmpfs" || mount.fileSystemType == "ramfs";
}

// Storage decides the rest: a mount of these types is asked, and one without
// blocks is no drive. Pseudo types are never asked (asking an automount
// point would mount it).
bool MayHoldStorage(const MountEntry& mount) {
  const std::string& type = mount.fileSystemType;
  if (Contains(kPseudoTypes, type)) return false;
  if (IsRamDisk(mount)) return !UnderAny(kSystemDirectories, mount.target);
  if (type == "overlay") return !UnderAny(kContainerStorage, mount.target);
  if (type == "squashfs" && IsUnder(mount.target, "/snap")) return false;
  return true;
}

bool IsServedElsewhere(const MountEntry& mount) {
  return IsNetworkMount(mount) || StartsWith(mount.fileSystemType, "fuse") ||
         mount.fileSystemType == "overlay";
}

bool IsFloppy(const MountEntry& mount) {
  return StartsWith(mount.source, "/dev/fd") && mount.source.size() > 7 &&
         std::isdigit(static_cast<unsigned char>(mount.source[7]));
}

std::uint32_t TypeOf(const MountEntry& mount, const DeviceFacts& facts) {
  if (IsNetworkMount(mount)) return kDriveRemote;
  if (IsRamDisk(mount)) return kDriveRamDisk;
  const std::string& type = mount.fileSystemType;
  if (type == "iso9660" || type == "udf" || StartsWith(mount.source, "/dev/sr")) {
    return kDriveCdRom;
  }
  if (IsFloppy(mount) || facts.removable(mount)) {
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
  return candidate.target.size() < kept.target.size();
}

// Each mount's index by its id (the first of an id given twice). The kernel
// hands ids out in order, so they are few numbers apart: a table of them
// costs less than a hash at thousands of mounts; ids spread wider are hashed.
class IndexOfId {
 public:
  explicit IndexOfId(const MountTable& table) {
    if (table.empty()) return;
    const auto [lowest, highest] =
        std::minmax_element(table.begin(), table.end(),
                            [](const MountEntry& a, const MountEntry& b) { return a.id < b.id; });
    const std::int64_t span = std::int64_t{highest->id} - lowest->id + 1;
    if (span <= 4 * static_cast<std::int64_t>(table.size()) + 1024) {
      lowest_ = lowest->id;
      byId_.assign(static_cast<std::size_t>(span), SIZE_MAX);
      for (std::size_t i = 0; i < table.size(); ++i) {
        std::size_t& index = byId_[static_cast<std::size_t>(table[i].id - lowest_)];
        if (index == SIZE_MAX) index = i;
      }
    } else {
      for (std::size_t i = 0; i < table.size(); ++i) hashed_.emplace(table[i].id, i);
    }
  }

  // SIZE_MAX for an id not in the table.
  std::size_t operator()(int id) const {
    if (!byId_.empty()) {
      const std::int64_t at = std::int64_t{id} - lowest_;
      return at >= 0 && at < static_cast<std::int64_t>(byId_.size())
                 ? byId_[static_cast<std::size_t>(at)]
                 : SIZE_MAX;
    }
    const auto found = hashed_.find(id);
    return found != hashed_.end() ? found->second : SIZE_MAX;
  }

 private:
  int lowest_ = 0;
  std::vector<std::size_t> byId_;
  std::unordered_map<int, std::size_t> hashed_;
};

}  // namespace

bool IsNetworkMount(const MountEntry& mount) {
  const std::string& type = mount.fileSystemType;
  if (Contains(kNetworkTypes, type)) return true;
  if (mount.source.find(':') != std::string::npos && !StartsWith(mount.source, "/")) return true;
  return StartsWith(mount.source, "//") && (type == "smbfs" || type == "smb3" || type == "cifs");
}

namespace {

std::vector<bool> VisibleMounts(const MountTable& table, const IndexOfId& indexOfId) {
  // Each parent's mounts by mount point; of two on one point the later wins,
  // and covers the earlier.
  const auto placeOf = [&table](std::size_t i) {
    return IndexKey{table[i].parentId, table[i].target};
  };
  FlatIndex children(table.size());
  std::vector<bool> coveredOnPoint(table.size());
  // And by the length of their points alone: most places looked at (a
  // mount's own point for mounts on it, a directory above a point) are no
  // mount's, and are passed without hashing their texts.
  const auto lengthKey = [](int parentId, std::size_t length) {
    return IndexKey{static_cast<std::int64_t>(
                        (std::uint64_t{static_cast<std::uint32_t>(parentId)} << 32) | length),
                    {}};
  };
  const auto lengthOf = [&](std::size_t i) {
    return lengthKey(table[i].parentId, table[i].target.size());
  };
  FlatIndex lengths(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::size_t earlier = children.Put(placeOf(i), i, true, placeOf);
    if (earlier != SIZE_MAX) coveredOnPoint[earlier] = true;
    lengths.Put(lengthOf(i), i, false, lengthOf);
  }
  const auto childOn = [&](int parentId, std::string_view point) {
    if (lengths.Find(lengthKey(parentId, point.size()), lengthOf) == SIZE_MAX) return SIZE_MAX;
    return children.Find({parentId, point}, placeOf);
  };
  // A root of the table: its parent is not in it, or the walk up comes back.
  std::vector<std::size_t> parentOf(table.size(), table.size());
  std::vector<std::size_t> pending;
  for (std::size_t start = 0; start < table.size(); ++start) {
    const std::size_t parent = indexOfId(table[start].parentId);
    if (parent != SIZE_MAX && parent != start) parentOf[start] = parent;
  }
  enum class State : char { Unknown, Visible, Hidden };
  // Reached: a lookup of the mount point enters the mount. Visible: what it
  // ends on (reached, and no mount stacked on it).
  std::vector<State> reached(table.size(), State::Unknown);
  // The walk each mount was met in (its start): a parent met in the current
  // walk is a loop, found without searching the walk (a chain of thousands
  // listed deepest first made that search quadratic).
  std::vector<std::size_t> walkOf(table.size(), SIZE_MAX);
  const auto isRoot = [&](std::size_t i) { return parentOf[i] == table.size(); };
  // Whether a mount is stacked on each, found once: its children ask it.
  std::vector<signed char> stacked(table.size(), -1);
  const auto stackedOn = [&](std::size_t i) {
    if (stacked[i] < 0) {
      const std::size_t on = childOn(table[i].id, table[i].target);
      stacked[i] = on != SIZE_MAX && on != i ? 1 : 0;
    }
    return stacked[i] == 1;
  };
  // A lookup starts on the root and does not enter a mount on it.
  const auto visible = [&](std::size_t i) {
    return reached[i] == State::Visible && (isRoot(i) || !stackedOn(i));
  };
  for (std::size_t start = 0; start < table.size(); ++start) {
    // Up the tree to a mount already judged or a root, then down again.
    for (std::size_t i = start; reached[i] == State::Unknown;) {
      pending.push_back(i);
      walkOf[i] = start;
      if (isRoot(i) || walkOf[parentOf[i]] == start) {
        reached[i] = State::Visible;
        break;
      }
      i = parentOf[i];
    }
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
      const std::size_t i = *it;
      if (reached[i] != State::Unknown) continue;
      const MountEntry& mount = table[i];
      const std::size_t parentIndex = parentOf[i];
      const MountEntry& parent = table[parentIndex];
      bool enters = false;
      if (mount.target == parent.target) {
        // Stacked on its parent: reached where the parent is, but never on a root.
        enters = !isRoot(parentIndex) && reached[parentIndex] == State::Visible;
      } else {
        enters = visible(parentIndex) && !coveredOnPoint[i];
        // So does a sibling on a directory between the parent's mount point
        // and it.
        for (std::string_view path = mount.target; enters && path != "/";) {
          const std::size_t slash = path.rfind('/');
          if (slash == std::string_view::npos) break;
          path = slash == 0 ? std::string_view("/") : path.substr(0, slash);
          if (path.size() < parent.target.size() || path == parent.target) break;
          if (childOn(mount.parentId, path) != SIZE_MAX) enters = false;
        }
      }
      reached[i] = enters ? State::Visible : State::Hidden;
    }
    pending.clear();
  }
  std::vector<bool> shown(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) shown[i] = visible(i);
  return shown;
}

}  // namespace

std::vector<bool> VisibleMounts(const MountTable& table) {
  return VisibleMounts(table, IndexOfId(table));
}

std::vector<CandidateMount> CandidateMounts(const MountTable& table) {
  const IndexOfId indexOfId(table);
  const std::vector<bool> visible = VisibleMounts(table, indexOfId);
  // Whether a lookup of each mount's point may stall on the way, memoised
  // down the tree.
  std::vector<signed char> stalls(table.size(), -1);
  std::vector<std::size_t> path;
  // As in the visibility walk: the walk each mount was met in finds a loop.
  std::vector<std::size_t> walkOf(table.size(), SIZE_MAX);
  const auto mayStall = [&](std::size_t start) {
    path.clear();
    std::size_t i = start;
    bool stall = false;
    for (;;) {
      if (stalls[i] >= 0) {
        stall = stalls[i] == 1;
        break;
      }
      path.push_back(i);
      walkOf[i] = start;
      if (IsServedElsewhere(table[i])) {
        stall = true;
        break;
      }
      const std::size_t parent = indexOfId(table[i].parentId);
      if (parent == SIZE_MAX || walkOf[parent] == start) break;
      i = parent;
    }
    // Each mount on the way stalls when one above it (or it) does.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      stall = stall || IsServedElsewhere(table[*it]);
      stalls[*it] = stall ? 1 : 0;
    }
    return stalls[start] == 1;
  };

  std::vector<CandidateMount> candidates;
  candidates.reserve(table.size());
  // The candidates by device.
  const auto deviceOf = [&candidates](std::size_t c) {
    return IndexKey{static_cast<std::int64_t>(candidates[c].mount->device), {}};
  };
  FlatIndex candidateOfDevice(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const MountEntry& mount = table[i];
    if (!visible[i] || !MayHoldStorage(mount)) continue;
    if (mount.device != 0) {
      const std::size_t same = candidateOfDevice.Put({static_cast<std::int64_t>(mount.device), {}},
                                                     candidates.size(), false, deviceOf);
      if (same != SIZE_MAX) {
        if (Preferred(mount, *candidates[same].mount)) candidates[same] = {&mount, mayStall(i)};
        continue;
      }
    }
    candidates.push_back({&mount, mayStall(i)});
  }
  return candidates;
}

DrivePlan::DrivePlan(const std::vector<const MountEntry*>& mounts, const DeviceFacts& facts)
    : before_(mounts.size()) {
  drives_.reserve(mounts.size());
  const auto pointOf = [&mounts](std::size_t k) { return IndexKey{0, mounts[k]->target}; };
  FlatIndex points(mounts.size());
  for (std::size_t k = 0; k < mounts.size(); ++k) {
    const MountEntry& mount = *mounts[k];
    before_[k] = points.Put(pointOf(k), k, true, pointOf);
    drives_.push_back({mount.target, mount.source, mount.fileSystemType, TypeOf(mount, facts),
                       facts.label(mount), IsFloppy(mount)});
  }
}

DriveSelection DrivePlan::Pick(const std::vector<bool>& kept,
                               std::vector<std::size_t>& lastOnPoint) {
  // By mount, its drive, and the last mount kept on its point up to it.
  std::vector<std::size_t> driveOf(drives_.size(), SIZE_MAX);
  std::vector<std::size_t> keptUpTo(drives_.size(), SIZE_MAX);
  // The drives of the first mounts kept on their points go to the front, in
  // order: at thousands of drives a copy of them would be the largest
  // moment of the survey.
  std::size_t count = 0;
  lastOnPoint.clear();
  for (std::size_t k = 0; k < drives_.size(); ++k) {
    const std::size_t earlier = before_[k] != SIZE_MAX ? keptUpTo[before_[k]] : SIZE_MAX;
    keptUpTo[k] = kept[k] ? k : earlier;
    if (!kept[k]) continue;
    if (earlier != SIZE_MAX) {
      driveOf[k] = driveOf[earlier];
      lastOnPoint[driveOf[k]] = k;
      continue;
    }
    driveOf[k] = count;
    if (k != count) drives_[count] = std::move(drives_[k]);
    lastOnPoint.push_back(k);
    ++count;
  }
  drives_.erase(drives_.begin() + static_cast<std::ptrdiff_t>(count), drives_.end());
  // The floppies first, where there are any.
  const auto floppy = [](const LinuxDrive& drive) { return drive.floppy; };
  if (std::any_of(drives_.begin(), drives_.end(), floppy)) {
    std::vector<std::size_t> order(count);
    for (std::size_t d = 0; d < count; ++d) order[d] = d;
    std::stable_partition(order.begin(), order.end(),
                          [this](std::size_t d) { return drives_[d].floppy; });
    std::vector<LinuxDrive> drives;
    std::vector<std::size_t> last;
    drives.reserve(count);
    last.reserve(count);
    for (const std::size_t d : order) {
      drives.push_back(std::move(drives_[d]));
      last.push_back(lastOnPoint[d]);
    }
    drives_.swap(drives);
    lastOnPoint.swap(last);
  }
  DriveSelection selection;
  selection.drives = std::move(drives_);
  return selection;
}

DriveSelection SelectDrives(const MountTable& table, const DeviceFacts& facts,
                            const std::function<bool(const MountEntry&)>& keep) {
  std::vector<const MountEntry*> kept;
  for (const CandidateMount& candidate : CandidateMounts(table)) {
    if (!keep || keep(*candidate.mount)) kept.push_back(candidate.mount);
  }
  std::vector<std::size_t> lastOnPoint;
  return DrivePlan(kept, facts).Pick(std::vector<bool>(kept.size(), true), lastOnPoint);
}
