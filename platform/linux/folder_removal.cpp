#include "platform/linux/folder_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace {

// Folders entered at once at most, the removed one included.
constexpr int kDeepest = 32;

// A folder being emptied: its descriptor, and its name in the one above.
struct Level {
  int folder = -1;
  char name[256] = {};
};

// As getdents64 gives them.
struct DirectoryEntry {
  std::uint64_t inode;
  std::int64_t next;  // the offset of the entry after it
  unsigned short length;
  unsigned char type;
  char name[1];
};

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// A name as getdents64 gives it, which fits.
void CopyName(const char* name, char (&into)[256]) {
  std::size_t i = 0;
  for (; name[i] != 0 && i + 1 < sizeof(into); ++i) into[i] = name[i];
  into[i] = 0;
}

int OpenFolder(int at, const char* name) {
  return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The mount a folder lies on: a mount inside is not entered, whether of
// another file system or a bind of a folder elsewhere on the same one.
struct Mount {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint64_t id = 0;  // 0 where the kernel gives none
  bool operator==(const Mount&) const = default;
};

bool MountOf(int folder, Mount& mount) {
  struct statx info {};
  if (::statx(folder, "", AT_EMPTY_PATH, STATX_MNT_ID, &info) != 0) return false;
  mount = {info.stx_dev_major, info.stx_dev_minor,
           (info.stx_mask & STATX_MNT_ID) != 0 ? info.stx_mnt_id : 0};
  return true;
}

// Removes the entry `name` of `at`; a folder that is not empty is opened
// instead, to be emptied first, where it may be `entered` and lies on
// `mount`. -1 where it went, or is left.
int RemoveEntry(int at, const char* name, unsigned char type, bool entered, const Mount& mount) {
  // A type not given: tried as a file first.
  if (type != DT_DIR && (::unlinkat(at, name, 0) == 0 || errno != EISDIR)) return -1;
  if (::unlinkat(at, name, AT_REMOVEDIR) == 0 || !entered) return -1;
  const int folder = OpenFolder(at, name);
  Mount its;
  if (folder >= 0 && (!MountOf(folder, its) || its != mount)) {
    ::close(folder);
    return -1;
  }
  return folder;
}

}  // namespace

bool RemoveFolder(const char* folder) {
  Level levels[kDeepest];
  levels[0].folder = OpenFolder(AT_FDCWD, folder);
  if (levels[0].folder < 0) return errno == ENOENT;
  Mount top;
  if (!MountOf(levels[0].folder, top)) {
    ::close(levels[0].folder);
    return false;
  }
  alignas(DirectoryEntry) char entries[4096];
  for (int depth = 0;;) {
    Level& level = levels[depth];
    const long got = ::syscall(SYS_getdents64, level.folder, entries, sizeof(entries));
    if (got <= 0) {
      // Emptied, as far as it goes: the folder above goes on after it.
      ::close(level.folder);
      if (depth == 0) break;
      --depth;
      ::unlinkat(levels[depth].folder, level.name, AT_REMOVEDIR);
      continue;
    }
    for (long at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const DirectoryEntry*>(entries + at);
      at += entry->length;
      if (IsDotOrDotDot(entry->name)) continue;
      const int inner =
          RemoveEntry(level.folder, entry->name, entry->type, depth + 1 < kDeepest, top);
      if (inner < 0) continue;
      // The rest of this folder is read once the inner one is empty.
      if (::lseek(level.folder, entry->next, SEEK_SET) < 0) {
        ::close(inner);
        continue;
      }
      CopyName(entry->name, levels[depth + 1].name);
      levels[++depth].folder = inner;
      break;
    }
  }
  return ::rmdir(folder) == 0;
}
