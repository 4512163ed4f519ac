/*
 * Keeps a small text file, shared between runs, of mounts that a process is still waiting on.
 * Reading and recording both open it under an exclusive lock that lasts until the descriptor is
 * closed, so one run's read and rewrite do not mix with another's. An entry counts only while its
 * process lives, which pid and start time prove together, as a pid alone may be reused. Dead
 * entries are skipped on reading and leave the file at the next Record.
 */
#include "platform/linux/mounts/stuck_askers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/linux/file_text.h"

namespace {

// The user's own, and no one else may write it or, for a directory, look in.
bool IsPrivate(int descriptor, bool directory) {
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || info.st_uid != ::geteuid()) return false;
  if (directory) return S_ISDIR(info.st_mode) && (info.st_mode & 077) == 0;
  return S_ISREG(info.st_mode) && (info.st_mode & 022) == 0;
}

// The record, open and locked; -1 where there is none to trust.
int OpenRecord(const std::string& directory) {
  if (directory.empty()) return -1;
  // A directory that exists already is accepted here; its owner and mode are checked below on the
  // opened descriptor, the same one openat then uses.
  if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  const int folder = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return -1;
  int record = -1;
  if (IsPrivate(folder, true)) {
    record = ::openat(folder, "askers", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  ::close(folder);
  // The lock call waits while another run holds the record. The caller must close the descriptor,
  // which also releases the lock.
  if (record >= 0 && (!IsPrivate(record, false) || ::flock(record, LOCK_EX) != 0)) {
    ::close(record);
    record = -1;
  }
  return record;
}

struct Asker {
  pid_t pid = 0;
  std::uint64_t startTime = 0;
};

// Lines of "mount-id device pid start-time".
std::map<MountKey, Asker> ReadEntries(int record) {
  std::string text;
  char buffer[4096];
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(record, buffer, sizeof(buffer), offset);
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    offset += got;
    // An oversized record counts as empty, so the next Record replaces it.
    if (text.size() > static_cast<std::size_t>(kLargestFileText)) return {};
  }
  std::map<MountKey, Asker> entries;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    int id = 0;
    unsigned long long device = 0;
    int pid = 0;
    unsigned long long startTime = 0;
    // StartTimeOfOwnProcess gives 0 for a process that is gone, so a recorded 0 would match it;
    // the last test rules that out.
    if (std::sscanf(line.c_str(), "%d %llu %d %llu", &id, &device, &pid, &startTime) == 4 &&
        pid > 0 && StartTimeOfOwnProcess(pid) == startTime && startTime != 0) {
      entries[{id, device}] = {pid, startTime};
    }
  }
  return entries;
}

}  // namespace

StuckAskers::StuckAskers(std::string directory) : directory_(std::move(directory)) {}

std::string StuckAskers::DefaultDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative value is ignored, since it would name a different directory for each working
  // directory.
  if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/volarik";
  return "/tmp/volarik-" + std::to_string(::geteuid());
}

std::set<MountKey> StuckAskers::StillStuck() const {
  std::set<MountKey> stuck;
  const int record = OpenRecord(directory_);
  if (record < 0) return stuck;
  for (const auto& [mount, asker] : ReadEntries(record)) stuck.insert(mount);
  ::close(record);
  return stuck;
}

void StuckAskers::Record(const std::vector<MountKey>& mounts, pid_t asker) const {
  const int record = OpenRecord(directory_);
  if (record < 0) return;
  std::map<MountKey, Asker> entries = ReadEntries(record);
  const std::uint64_t startTime = asker > 0 ? StartTimeOfOwnProcess(asker) : 0;
  if (startTime != 0) {
    // A mount already recorded keeps its first live asker; try_emplace does not overwrite it.
    for (const MountKey& mount : mounts) entries.try_emplace(mount, Asker{asker, startTime});
  }
  std::string text;
  for (const auto& [mount, entry] : entries) {
    // The longest line is 66 characters (two numbers of up to 11, two of up to 20, three spaces
    // and the newline), so nothing is cut.
    char line[96];
    std::snprintf(line, sizeof(line), "%d %llu %d %llu\n", mount.first,
                  static_cast<unsigned long long>(mount.second), static_cast<int>(entry.pid),
                  static_cast<unsigned long long>(entry.startTime));
    text += line;
  }
  // Rewritten in place under the lock: at worst a damaged line is a mount
  // asked once more.
  if (::ftruncate(record, 0) == 0) (void)!::pwrite(record, text.data(), text.size(), 0);
  ::close(record);
}

std::uint64_t StartTimeOfOwnProcess(pid_t pid) {
  const std::string folder = "/proc/" + std::to_string(pid);
  struct stat owner {};
  if (::stat(folder.c_str(), &owner) != 0 || owner.st_uid != ::geteuid()) return 0;
  const std::string stat = ReadFileText(folder + "/stat");
  // After the command's closing parenthesis: the state, then 18 fields up
  // to the start time.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  char state = 0;
  unsigned long long startTime = 0;
  if (std::sscanf(
          stat.c_str() + close + 1,
          " %c %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu",
          &state, &startTime) != 2 ||
      state == 'Z' || state == 'X') {
    return 0;
  }
  return startTime;
}
