/*
 * Answers questions about drives from what the constructor gathered once. It passes the mount
 * table to SelectDrives, whose filter asks local file systems for their space on the spot; the
 * chosen network and FUSE mounts are asked afterwards, together, through StatvfsAllWithin. Both
 * kinds of answer land in space_, keyed by mount point. The query methods then look up the drive
 * by the first character of the root and read the stored data, so none of them touches a file
 * system that could hang.
 */
#include "platform/linux/linux_drive_queries.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "survey/drive_image.h"

ClusterCounts CountsOfFileSystem(const struct statvfs& info) {
  // statvfs counts f_blocks and f_bavail in units of f_frsize; f_bsize stands in where that is 0.
  const std::uint64_t fragment = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  return FoldIntoClusterCounts(fragment, info.f_blocks, info.f_bavail);
}

namespace {

// In the process that asks: the answer's pipe becomes descriptor 3, every
// other descriptor is closed or /dev/null.
[[noreturn]] void AskInProcessOfItsOwn(const StatvfsFunction& query, const std::string& path,
                                       int answer, std::chrono::milliseconds timeout) {
  const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  for (int standard = 0; standard < 3; ++standard) ::dup2(nothing, standard);
  ::dup2(answer, 3);
  ::close_range(4, ~0U, 0);
  ::signal(SIGPIPE, SIG_DFL);
  ::alarm(static_cast<unsigned>(2 * timeout.count() / 1000 + 1));
  struct statvfs info {};
  // One write smaller than PIPE_BUF arrives whole. A failed query writes nothing, so the reader
  // meets the end of the pipe instead.
  if (query(path.c_str(), &info) == 0) (void)!::write(3, &info, sizeof(info));
  ::_exit(0);
}

}  // namespace

std::vector<std::optional<struct statvfs>> StatvfsAllWithin(const StatvfsFunction& query,
                                                            const std::vector<std::string>& paths,
                                                            std::chrono::milliseconds timeout) {
  // Set before the first fork, so that starting the processes counts against the same time as
  // waiting for them.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::vector<std::optional<struct statvfs>> answers(paths.size());
  std::vector<pollfd> waiting;
  // waiting[w] belongs to paths[indexOf[w]]. The two positions part when a pipe or fork fails: of
  // three paths with the middle one failing, indexOf holds 0 and 2.
  std::vector<std::size_t> indexOf;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) continue;
    // Forked twice, so that init and not the caller is the asker's parent.
    const pid_t child = ::fork();
    if (child == 0) {
      if (::fork() == 0) AskInProcessOfItsOwn(query, paths[i], ends[1], timeout);
      ::_exit(0);
    }
    ::close(ends[1]);
    if (child < 0) {
      ::close(ends[0]);
      continue;
    }
    ::waitpid(child, nullptr, 0);
    // If the second fork failed, no process holds the writing end any more, and the read below
    // finds the end of the pipe at once rather than at the deadline.
    waiting.push_back({ends[0], POLLIN, 0});
    indexOf.push_back(i);
  }
  std::size_t open = waiting.size();
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Whatever has not answered when the waiting ends keeps its empty answer.
    if (left.count() <= 0 ||
        ::poll(waiting.data(), waiting.size(), static_cast<int>(left.count())) <= 0) {
      break;
    }
    for (std::size_t w = 0; w < waiting.size(); ++w) {
      if (waiting[w].fd < 0 || waiting[w].revents == 0) continue;
      struct statvfs info {};
      // A pipe closed without an answer wakes poll too; read then gives 0 and the answer stays
      // empty.
      if (::read(waiting[w].fd, &info, sizeof(info)) == static_cast<ssize_t>(sizeof(info))) {
        answers[indexOf[w]] = info;
      }
      ::close(waiting[w].fd);
      // poll skips negative descriptors, so the entry can stay in place and indexOf remains valid.
      waiting[w].fd = -1;
      --open;
    }
  }
  // A late answer then meets a closed pipe, which ends its process.
  for (const pollfd& end : waiting) {
    if (end.fd >= 0) ::close(end.fd);
  }
  return answers;
}

namespace {

// The prefix takes in "fuse", "fuseblk" and subtypes such as "fuse.sshfs".
bool CanStopAnswering(const MountEntry& mount) {
  return IsNetworkMount(mount) || mount.fileSystemType.rfind("fuse", 0) == 0;
}

}  // namespace

LinuxDriveQueries::LinuxDriveQueries() : LinuxDriveQueries(Options{}) {}

LinuxDriveQueries::LinuxDriveQueries(Options options) {
  const auto table = ReadMountTable(options.mountTable);
  mountTableRead_ = table.has_value();
  // Each file system is asked once. A local one answers at once, and one
  // without blocks is no drive. One served by another process or machine
  // can keep its answer back: it is kept unasked, and once the drives are
  // chosen those of them that are listed are asked all at once, under one
  // deadline, in processes that can be left behind.
  selection_ = SelectDrives(
      table.value_or(std::vector<MountEntry>{}), options.facts, [&](const MountEntry& mount) {
        if (CanStopAnswering(mount)) return true;
        // A new entry starts out empty and stays so if the query fails, so a failure is not asked
        // again for a second mount on the same point.
        auto [entry, added] = space_.try_emplace(mount.target);
        if (added) {
          if (struct statvfs info{}; options.statvfs(mount.target.c_str(), &info) == 0) {
            entry->second = info;
          }
        }
        // A failed query does not rule a mount out; only a known count of 0 blocks does.
        return !entry->second || entry->second->f_blocks != 0;
      });
  // Each mount point once, though two drives may share one.
  std::vector<std::string> remote;
  for (const LinuxDrive& drive : selection_.drives) {
    if (CanStopAnswering(drive.mount) && space_.try_emplace(drive.mount.target).second) {
      remote.push_back(drive.mount.target);
    }
  }
  const auto answers = StatvfsAllWithin(options.statvfs, remote, options.timeout);
  // The answers come in the order of `remote`; one that timed out leaves its mount point with an
  // empty value.
  for (std::size_t i = 0; i < remote.size(); ++i) space_[remote[i]] = answers[i];
}

// The comparison is exact: 'c' does not find drive C. The pointer leads into selection_ and lives
// no longer than this object.
const LinuxDrive* LinuxDriveQueries::DriveOfLetter(char letter) const {
  for (const LinuxDrive& drive : selection_.drives) {
    if (drive.letter == letter) return &drive;
  }
  return nullptr;
}

// The static empty value gives the reference something to point at when there is no such drive or
// no entry for its mount point.
const std::optional<struct statvfs>& LinuxDriveQueries::SpaceOf(char letter) const {
  static const std::optional<struct statvfs> none;
  const LinuxDrive* drive = DriveOfLetter(letter);
  if (drive == nullptr) return none;
  const auto found = space_.find(drive->mount.target);
  return found != space_.end() ? found->second : none;
}

// Here and in the other queries, at(0) throws std::out_of_range for an empty root.
bool LinuxDriveQueries::RootOpens(const std::string& root) {
  return DriveOfLetter(root.at(0)) != nullptr;
}

std::uint32_t LinuxDriveQueries::DriveType(const std::string& root) {
  const LinuxDrive* drive = DriveOfLetter(root.at(0));
  return drive != nullptr ? drive->type : kDriveNoRootDir;
}

// `counts` is left as it was when the drive is unknown or its file system gave no answer.
bool LinuxDriveQueries::FreeSpace(const std::string& root, ClusterCounts& counts) {
  const auto& space = SpaceOf(root.at(0));
  if (!space) return false;
  counts = CountsOfFileSystem(*space);
  return true;
}

bool LinuxDriveQueries::VolumeInformation(const std::string& root, std::string& label,
                                          std::string& fileSystem) {
  const LinuxDrive* drive = DriveOfLetter(root.at(0));
  if (drive == nullptr) return false;
  label = drive->label;
  fileSystem = drive->mount.fileSystemType;
  return true;
}

bool LinuxDriveQueries::DrivePathToUnc(const std::string& root, std::string& unc) {
  const LinuxDrive* drive = DriveOfLetter(root.at(0));
  if (drive == nullptr) return false;
  const auto converted = UncOfSource(drive->mount.source);
  if (!converted) return false;
  unc = *converted;
  return true;
}

// Without a drive the name is the root's first two characters: "Q:\" gives "Q:".
std::string LinuxDriveQueries::DriveName(const std::string& root) {
  const LinuxDrive* drive = DriveOfLetter(root.at(0));
  return drive != nullptr ? drive->mount.target : root.substr(0, 2);
}

std::optional<std::string> UncOfSource(const std::string& source) {
  std::string server;
  std::string path;
  // Tested before the colon, so that a colon within a "//server/share" path is not taken for the
  // end of the server name.
  if (source.rfind("//", 0) == 0) {
    const std::size_t slash = source.find('/', 2);
    server = source.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
    path = slash == std::string::npos ? "" : source.substr(slash + 1);
  } else if (const std::size_t colon = source.find(':'); colon != std::string::npos) {
    server = source.substr(0, colon);
    path = source.substr(colon + 1);
  } else {
    // A local source such as "/dev/sda1" has neither form and gives nothing.
    return std::nullopt;
  }
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  while (!path.empty() && path.back() == '/') path.pop_back();
  if (server.empty()) return std::nullopt;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  // "nas:/export/home/" has become "nas" and "export\home" by here and gives "\\nas\export\home\".
  // An empty path adds no second backslash: "//nas" gives "\\nas\".
  return "\\\\" + server + "\\" + path + (path.empty() ? "" : "\\");
}
