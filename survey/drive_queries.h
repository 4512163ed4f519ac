#pragma once

#include <cstdint>
#include <string>

#include "survey/size_figures.h"

// What the scan asks the system about drives. Drives are numbered 1 (A) to
// 26 (Z); a root path is the letter, a colon and a backslash ("C:\").
class DriveQueries {
 public:
  virtual ~DriveQueries() = default;

  // Makes drive n the current drive. False (no such drive, no medium)
  // leaves the current drive as it was.
  virtual bool ChangeDrive(int driveNumber) = 0;

  // The DriveTypeCode of the current drive.
  virtual std::uint32_t CurrentDriveType() = 0;

  // On success all four counts are written; on failure none.
  virtual bool FreeSpace(const std::string& root, ClusterCounts& counts) = 0;

  // On success both texts are written (the label may be empty); on failure
  // neither.
  virtual bool VolumeInformation(const std::string& root, std::string& label,
                                 std::string& fileSystem) = 0;

  // The UNC form of a network drive's root ("\\server\share\"). False for a
  // drive that is not connected to a share; `unc` is then unspecified.
  virtual bool DrivePathToUnc(const std::string& root, std::string& unc) = 0;

  // The drive column's text: the letter and colon, or where a system has no
  // letters, what the user knows the drive by.
  virtual std::string DriveName(const std::string& root) { return root.substr(0, 2); }

  // The scan moves the current directory from drive to drive and puts it
  // back when it ends, so that it holds no drive busy.
  virtual std::string CurrentDirectory() = 0;
  virtual void RestoreCurrentDirectory(const std::string& directory) = 0;
};
