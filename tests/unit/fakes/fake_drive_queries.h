/*
 * Answers drive queries from a map of configured drives, so that a scan can run without real ones.
 * ChangeDrive selects the current drive, which CurrentDriveType then reads; the other drive
 * queries find theirs by the first letter of the root.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "survey/drive_image.h"
#include "survey/drive_queries.h"

// Drives by letter, each answering the queries as configured. Records which
// drives the scan touched and in which order.
// A missing answer stands for a failed query.
struct FakeDrive {
  // The defaults let a test write {} or just a type and still get a drive that answers: 4000
  // clusters of 4 KB, a quarter of them free, and an empty label. Only the UNC query fails by
  // default.
  FakeDrive(std::uint32_t type = kDriveFixed,
            std::optional<ClusterCounts> counts = ClusterCounts{8, 512, 1000, 4000},
            std::optional<std::string> label = std::string{}, std::string fileSystem = "NTFS",
            std::optional<std::string> unc = std::nullopt)
      : type(type),
        counts(counts),
        label(std::move(label)),
        fileSystem(std::move(fileSystem)),
        unc(std::move(unc)) {}

  std::uint32_t type;
  std::optional<ClusterCounts> counts;
  std::optional<std::string> label;
  std::string fileSystem;
  std::optional<std::string> unc;
};

class FakeDriveQueries : public DriveQueries {
 public:
  std::map<char, FakeDrive> drives;
  // Holds failed changes too.
  std::vector<char> letters_changed_to;
  std::vector<std::string> roots_queried;
  std::string current_directory = "C:\\Users\\tester";

  bool ChangeDrive(int driveNumber) override {
    const char letter = static_cast<char>('A' + driveNumber - 1);
    // Recorded before the lookup, so letters without a drive appear as well. Number 3 gives C.
    letters_changed_to.push_back(letter);
    if (drives.count(letter) == 0) return false;
    current_ = letter;
    current_directory = std::string{letter, ':', '\\'};
    return true;
  }

  // Throws until a ChangeDrive has succeeded.
  std::uint32_t CurrentDriveType() override { return drives.at(current_).type; }

  bool FreeSpace(const std::string& root, ClusterCounts& counts) override {
    roots_queried.push_back(root);
    const auto& answer = Drive(root).counts;
    // On failure the caller's counts stay untouched.
    if (answer) counts = *answer;
    return answer.has_value();
  }

  bool VolumeInformation(const std::string& root, std::string& label,
                         std::string& fileSystem) override {
    const FakeDrive& drive = Drive(root);
    if (!drive.label) return false;
    label = *drive.label;
    fileSystem = drive.fileSystem;
    return true;
  }

  bool DrivePathToUnc(const std::string& root, std::string& unc) override {
    const auto& answer = Drive(root).unc;
    if (answer) unc = *answer;
    return answer.has_value();
  }

  std::string CurrentDirectory() override { return current_directory; }
  void RestoreCurrentDirectory(const std::string& directory) override {
    current_directory = directory;
  }

 private:
  // A root whose letter is not in the map throws instead of counting as a failed query.
  const FakeDrive& Drive(const std::string& root) const { return drives.at(root.at(0)); }

  char current_ = 0;
};
