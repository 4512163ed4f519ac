#include "platform/linux/linux_drive_queries.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "survey/drive_image.h"

ClusterCounts CountsOfFileSystem(const struct statvfs& info) {
  const std::uint64_t fragment = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
  return FoldIntoClusterCounts(fragment, info.f_blocks, info.f_bavail);
}

std::optional<struct statvfs> StatvfsWithin(const StatvfsFunction& query, const std::string& path,
                                            std::chrono::milliseconds timeout) {
  struct Call {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int result = -1;
    struct statvfs info {};
  };
  auto call = std::make_shared<Call>();
  std::thread([call, query, path] {
    struct statvfs info {};
    const int result = query(path.c_str(), &info);
    const std::lock_guard lock(call->mutex);
    call->result = result;
    call->info = info;
    call->finished = true;
    call->done.notify_one();
  }).detach();
  std::unique_lock lock(call->mutex);
  if (!call->done.wait_for(lock, timeout, [&] { return call->finished; })) return std::nullopt;
  if (call->result != 0) return std::nullopt;
  return call->info;
}

namespace {

bool CanStopAnswering(const MountEntry& mount) {
  return IsNetworkMount(mount) || mount.fileSystemType.rfind("fuse", 0) == 0;
}

}  // namespace

LinuxDriveQueries::LinuxDriveQueries() : LinuxDriveQueries(Options{}) {}

LinuxDriveQueries::LinuxDriveQueries(Options options) {
  const auto table = ReadMountTable(options.mountTable);
  mountTableRead_ = table.has_value();
  // Each file system is asked once: a mount without blocks is no drive.
  // Only a file system served by another process or machine can keep the
  // answer back, so only those are asked on a thread that may be abandoned.
  selection_ = SelectDrives(
      table.value_or(std::vector<MountEntry>{}), options.facts, [&](const MountEntry& mount) {
        auto [entry, added] = space_.try_emplace(mount.target);
        if (added) {
          if (CanStopAnswering(mount)) {
            entry->second = StatvfsWithin(options.statvfs, mount.target, options.timeout);
          } else if (struct statvfs info{}; options.statvfs(mount.target.c_str(), &info) == 0) {
            entry->second = info;
          }
        }
        return !entry->second || entry->second->f_blocks != 0;
      });
}

const LinuxDrive* LinuxDriveQueries::DriveOfLetter(char letter) const {
  for (const LinuxDrive& drive : selection_.drives) {
    if (drive.letter == letter) return &drive;
  }
  return nullptr;
}

const std::optional<struct statvfs>& LinuxDriveQueries::SpaceOf(char letter) const {
  static const std::optional<struct statvfs> none;
  const LinuxDrive* drive = DriveOfLetter(letter);
  if (drive == nullptr) return none;
  const auto found = space_.find(drive->mount.target);
  return found != space_.end() ? found->second : none;
}

bool LinuxDriveQueries::RootOpens(const std::string& root) {
  return DriveOfLetter(root.at(0)) != nullptr;
}

std::uint32_t LinuxDriveQueries::DriveType(const std::string& root) {
  const LinuxDrive* drive = DriveOfLetter(root.at(0));
  return drive != nullptr ? drive->type : kDriveNoRootDir;
}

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

std::string LinuxDriveQueries::DriveName(const std::string& root) {
  const LinuxDrive* drive = DriveOfLetter(root.at(0));
  return drive != nullptr ? drive->mount.target : root.substr(0, 2);
}

std::optional<std::string> UncOfSource(const std::string& source) {
  std::string server;
  std::string path;
  if (source.rfind("//", 0) == 0) {
    const std::size_t slash = source.find('/', 2);
    server = source.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
    path = slash == std::string::npos ? "" : source.substr(slash + 1);
  } else if (const std::size_t colon = source.find(':'); colon != std::string::npos) {
    server = source.substr(0, colon);
    path = source.substr(colon + 1);
  } else {
    return std::nullopt;
  }
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  while (!path.empty() && path.back() == '/') path.pop_back();
  if (server.empty()) return std::nullopt;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return "\\\\" + server + "\\" + path + (path.empty() ? "" : "\\");
}
