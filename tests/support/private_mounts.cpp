#include "private_mounts.h"

#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "platform/linux/mounts/mount_table.h"

namespace {

// Folders every program of the cases needs, and the trees of the kernel's
// own file systems.
constexpr const char* kSystemFolders[] = {"/",      "/usr", "/bin", "/sbin", "/lib", "/lib32",
                                          "/lib64", "/etc", "/tmp", "/run",  "/var"};
constexpr const char* kWholeTrees[] = {"/proc", "/sys", "/dev"};

bool IsUnder(const std::string& path, const std::string& folder) {
  return folder == "/" || path == folder ||
         (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
          path[folder.size()] == '/');
}

// The mount `path` lies on: the deepest mount point above it, the top one
// where mounts are stacked.
std::optional<std::size_t> MountOf(const MountTable& table, const std::string& path) {
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (!IsUnder(path, table[i].target)) continue;
    if (!found || table[i].target.size() > table[*found].target.size() ||
        (table[i].target == table[*found].target && table[i].parentId == table[*found].id)) {
      found = i;
    }
  }
  return found;
}

std::string Resolved(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string text = resolved;
  ::free(resolved);
  return text;
}

// The mounts that are kept: those the paths lie on, the kernel's trees, and
// every mount above one of them.
std::vector<bool> KeptMounts(const MountTable& table, const std::vector<std::string>& paths) {
  std::unordered_map<int, std::size_t> indexOfId;
  for (std::size_t i = 0; i < table.size(); ++i) indexOfId.emplace(table[i].id, i);
  std::vector<bool> kept(table.size(), false);
  const auto keep = [&](std::size_t i) {
    while (!kept[i]) {
      kept[i] = true;
      const auto parent = indexOfId.find(table[i].parentId);
      if (parent == indexOfId.end()) break;
      i = parent->second;
    }
  };
  std::vector<std::string> needed(std::begin(kSystemFolders), std::end(kSystemFolders));
  for (const std::string& path : paths) needed.push_back(path);
  for (const std::string& path : needed) {
    for (const std::string& form : {path, Resolved(path)}) {
      if (const auto mount = MountOf(table, form)) keep(*mount);
    }
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    for (const char* tree : kWholeTrees) {
      if (IsUnder(table[i].target, tree)) keep(i);
    }
  }
  return kept;
}

}  // namespace

MountNamespace EnterPrivateMounts(const std::vector<std::string>& paths, std::string& reason) {
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    reason = std::strerror(errno);
    return MountNamespace::Unavailable;
  }
  // A mount taken out takes those below it along. Taking one out by its
  // path can reach another stacked on it first: then the next round sees
  // what is left.
  for (;;) {
    const auto table = ReadMountTable();
    if (!table) {
      reason = "cannot read the mount table";
      return MountNamespace::Failed;
    }
    const std::vector<bool> kept = KeptMounts(*table, paths);
    std::unordered_map<int, std::size_t> indexOfId;
    for (std::size_t i = 0; i < table->size(); ++i) indexOfId.emplace((*table)[i].id, i);
    bool detached = false;
    for (std::size_t i = 0; i < table->size(); ++i) {
      const auto parent = indexOfId.find((*table)[i].parentId);
      if (kept[i] || (parent != indexOfId.end() && !kept[parent->second])) continue;
      if (::umount2((*table)[i].target.c_str(), MNT_DETACH | UMOUNT_NOFOLLOW) != 0) {
        reason = "cannot take out " + (*table)[i].target + ": " + std::strerror(errno);
        return MountNamespace::Failed;
      }
      detached = true;
    }
    if (!detached) return MountNamespace::Private;
  }
}
