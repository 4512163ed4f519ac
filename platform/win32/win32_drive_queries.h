#pragma once

#include "survey/drive_queries.h"

// The drive queries of the Win32 run-time and kernel; the UNC form of a
// network drive comes from its connection's remote name.
class Win32DriveQueries : public DriveQueries {
 public:
  bool ChangeDrive(int driveNumber) override;
  std::uint32_t CurrentDriveType() override;
  bool FreeSpace(const std::string& root, ClusterCounts& counts) override;
  bool VolumeInformation(const std::string& root, std::string& label,
                         std::string& fileSystem) override;
  bool DrivePathToUnc(const std::string& root, std::string& unc) override;
  std::string CurrentDirectory() override;
  void RestoreCurrentDirectory(const std::string& directory) override;
};
