#pragma once

#include <sys/statvfs.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

#include "platform/linux/mount_table.h"
#include "survey/drive_queries.h"

using StatvfsFunction = std::function<int(const char* path, struct statvfs* result)>;

// The counts of a file system in the table's terms: a cluster is one
// fragment of one-byte sectors, folded to fit 32 bits.
ClusterCounts CountsOfFileSystem(const struct statvfs& info);

// Runs `query` for `path`, giving up after `timeout`: a file system that
// does not answer (a dead NFS server) counts as failed. The abandoned call
// finishes, or hangs, on a thread of its own.
std::optional<struct statvfs> StatvfsWithin(const StatvfsFunction& query, const std::string& path,
                                            std::chrono::milliseconds timeout);

// Drives are the selected mounts; the root of every drive with a letter
// opens.
class LinuxDriveQueries : public DriveQueries {
 public:
  struct Options {
    std::string mountTable;  // empty: the running system's
    DeviceFacts facts = SystemDeviceFacts();
    StatvfsFunction statvfs = ::statvfs;
    std::chrono::milliseconds timeout = kScanDeadline;
  };
  LinuxDriveQueries();
  explicit LinuxDriveQueries(Options options);

  const DriveSelection& Selection() const { return selection_; }
  // False when the mount table could not be read: then there are no drives.
  bool MountTableRead() const { return mountTableRead_; }
  const LinuxDrive* DriveOfLetter(char letter) const;
  // The free-space answer of a drive, as the scan got it.
  const std::optional<struct statvfs>& SpaceOf(char letter) const;

  bool RootOpens(const std::string& root) override;
  std::uint32_t DriveType(const std::string& root) override;
  bool FreeSpace(const std::string& root, ClusterCounts& counts) override;
  bool VolumeInformation(const std::string& root, std::string& label,
                         std::string& fileSystem) override;
  bool DrivePathToUnc(const std::string& root, std::string& unc) override;
  std::string DriveName(const std::string& root) override;

 private:
  DriveSelection selection_;
  bool mountTableRead_ = false;
  std::map<std::string, std::optional<struct statvfs>> space_;  // by mount point
};

// "server:/export/home" gives "\\server\export\home\", "//server/share"
// gives "\\server\share\": a network source in the UNC form.
std::optional<std::string> UncOfSource(const std::string& source);
