#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "survey/drive_type.h"
#include "survey/size_figures.h"

// How long a scan waits for its drives: a query that has not answered by
// then counts as failed.
inline constexpr std::chrono::milliseconds kScanDeadline{2000};

struct VolumeTexts {
  std::string label;
  std::string fileSystem;
};

// What a scan learned of one drive. An answer that failed, or did not come
// before the deadline, stays empty.
struct DriveAnswers {
  bool rootOpens = false;
  std::uint32_t type = kDriveUnknown;
  std::optional<ClusterCounts> counts;
  std::optional<VolumeTexts> volume;
  // Asked of network drives only.
  std::optional<std::string> unc;
};

// Drives by number, 1 for A: to 26 for Z:. A: and B: are the floppy
// drives, C: the first hard drive.
inline constexpr int kDriveCount = 26;
inline constexpr int kFirstFloppyDrive = 1;
inline constexpr int kFirstHardDrive = 3;

constexpr char DriveLetter(int driveNumber) { return static_cast<char>('A' + driveNumber - 1); }

// By drive number less one: A is 0, Z is 25.
using DriveAnswerTable = std::array<DriveAnswers, kDriveCount>;

// A drive a scan shows, with the root it was asked by.
struct ListedDrive {
  std::string root;
  DriveAnswers answers;
  // The root of another drive whose file system holds this one's space (a
  // union mount's, over a layer on that one); empty where it is its own.
  std::string spaceOf{};
};
