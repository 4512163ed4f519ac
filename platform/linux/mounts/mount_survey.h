#pragma once

#include <sys/statvfs.h>

#include <chrono>
#include <map>
#include <optional>
#include <vector>

#include "platform/linux/mounts/drive_selection.h"
#include "platform/linux/mounts/mount_asker.h"
#include "platform/linux/mounts/stuck_askers.h"
#include "survey/drive_queries.h"

// The counts of a file system in the table's terms: a cluster is one
// fragment of one-byte sectors, folded to fit 32 bits.
ClusterCounts CountsOfFileSystem(const MountSpace& space);

// One survey of the mounts, made when it is built: the mount table read once
// and every mount asked once; its drives are the selected mounts, every one
// of them, each by its mount point as its root. All of the mounts are asked
// at once, in an asker process, under one deadline; a mount whose asker of an
// earlier scan or run is still stuck is not asked again and counts as not
// answering. MountDriveQueries makes a new one for every scan.
class MountSurvey : public DriveQueries {
 public:
  struct Options {
    std::string mountTable;  // empty: the running system's
    DeviceFacts facts = SystemDeviceFacts();
    StatvfsFunction statvfs = ::statvfs;
    std::chrono::milliseconds timeout = kScanDeadline;
    // Where the askers still stuck are recorded; empty: nowhere.
    std::string stuckAskers = StuckAskers::DefaultDirectory();
  };
  MountSurvey();
  explicit MountSurvey(Options options);

  const DriveSelection& Selection() const { return selection_; }
  // False when the mount table could not be read: then there are no drives.
  bool MountTableRead() const { return mountTableRead_; }
  // The drive on this mount point, or null.
  const LinuxDrive* DriveOf(const std::string& mountPoint) const;
  // The free-space answer of a drive, as the scan got it.
  const std::optional<MountSpace>& SpaceOf(const std::string& mountPoint) const;

  std::vector<ListedDrive> ListDrives(int firstDrive) override;
  bool RootOpens(const std::string& root) override;
  std::uint32_t DriveType(const std::string& root) override;
  bool FreeSpace(const std::string& root, ClusterCounts& counts) override;
  bool VolumeInformation(const std::string& root, std::string& label,
                         std::string& fileSystem) override;
  bool DrivePathToUnc(const std::string& root, std::string& unc) override;
  std::string DriveName(const std::string& root) override;
  std::string DriveSource(const std::string& root) override;

 private:
  DriveSelection selection_;
  bool mountTableRead_ = false;
  std::vector<std::optional<MountSpace>> spaces_;  // by drive
  std::map<std::string, std::size_t> driveOf_;     // by mount point
};

// "server:/export/home" gives "\\server\export\home\", "//server/share"
// gives "\\server\share\": a network source in the UNC form.
std::optional<std::string> UncOfSource(const std::string& source);
