#pragma once

#include "platform/win32/drive_asking.h"
#include "platform/win32/win32_drive_system.h"
#include "survey/drive_queries.h"

// Waits without painting: for a program without windows.
bool WaitOnly(HANDLE event, DWORD milliseconds);

// The drive queries of the Win32 kernel. A scan asks every present drive at
// once and waits kScanDeadline at most (AskDrivesWithin): a share whose
// server is gone blocks a worker, never the window, and a drive still
// blocked from an earlier scan is not asked again until it has answered.
class Win32DriveQueries : public DriveQueries {
 public:
  explicit Win32DriveQueries(const Win32DriveSystem& system = RunningSystem(),
                             PaintingWait wait = WaitOnly)
      : system_(system), wait_(wait) {}

  DriveAnswerTable AskDrives(int firstDrive) override;

  bool RootOpens(const std::string& root) override;
  std::uint32_t DriveType(const std::string& root) override;
  // Exact bytes from GetDiskFreeSpaceExA (space available to the user),
  // folded into cluster counts; the cluster counts where it is missing.
  bool FreeSpace(const std::string& root, ClusterCounts& counts) override;
  bool VolumeInformation(const std::string& root, std::string& label,
                         std::string& fileSystem) override;
  // From the connection's remote name, of any length, and a closing backslash.
  bool DrivePathToUnc(const std::string& root, std::string& unc) override;

 private:
  Win32DriveSystem system_;
  PaintingWait wait_;
  DriveAnswerTable lastAnswers_;
};
