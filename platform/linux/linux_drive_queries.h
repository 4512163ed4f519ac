#pragma once

#include <sys/statvfs.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/linux/drive_selection.h"
#include "survey/drive_queries.h"

using StatvfsFunction = std::function<int(const char* path, struct statvfs* result)>;

// The counts of a file system in the table's terms: a cluster is one
// fragment of one-byte sectors, folded to fit 32 bits.
ClusterCounts CountsOfFileSystem(const struct statvfs& info);

// Runs `query` for every path at once, each in a process of its own, and
// waits for their answers until `timeout` has passed: a file system that
// does not answer by then (a dead NFS server, a FUSE daemon that keeps a
// request) counts as failed. Such a process is left behind: it belongs to
// init, not to the caller, holds none of the caller's descriptors but its
// answer's pipe, and ends when the call returns or an alarm of twice the
// timeout rings, so no output of the caller stays open and nothing waits
// for it.
std::vector<std::optional<struct statvfs>> StatvfsAllWithin(const StatvfsFunction& query,
                                                            const std::vector<std::string>& paths,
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
