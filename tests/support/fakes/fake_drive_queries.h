#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "survey/drive_queries.h"
#include "survey/drive_type.h"

// Drives by letter, each answering the queries as configured. Records which
// drives the scan touched and in which order.
// A missing answer stands for a failed query.
struct FakeDrive {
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
  // Every query, as "RootOpens C:\\" and so on, in the order asked.
  std::vector<std::string> queries;

  bool RootOpens(const std::string& root) override {
    Log("RootOpens", root);
    return drives.count(root.at(0)) != 0;
  }

  std::uint32_t DriveType(const std::string& root) override {
    Log("DriveType", root);
    return Drive(root).type;
  }

  bool FreeSpace(const std::string& root, ClusterCounts& counts) override {
    Log("FreeSpace", root);
    const auto& answer = Drive(root).counts;
    if (answer) counts = *answer;
    return answer.has_value();
  }

  bool VolumeInformation(const std::string& root, std::string& label,
                         std::string& fileSystem) override {
    Log("VolumeInformation", root);
    const FakeDrive& drive = Drive(root);
    if (!drive.label) return false;
    label = *drive.label;
    fileSystem = drive.fileSystem;
    return true;
  }

  bool DrivePathToUnc(const std::string& root, std::string& unc) override {
    Log("DrivePathToUnc", root);
    const auto& answer = Drive(root).unc;
    if (answer) unc = *answer;
    return answer.has_value();
  }

  // The drives the scan tried to open, in order.
  std::vector<char> LettersOpened() const {
    std::vector<char> letters;
    for (const std::string& query : queries) {
      if (query.rfind("RootOpens ", 0) == 0) letters.push_back(query.at(10));
    }
    return letters;
  }

 private:
  void Log(const char* query, const std::string& root) {
    queries.push_back(std::string(query) + " " + root);
  }
  const FakeDrive& Drive(const std::string& root) const { return drives.at(root.at(0)); }
};
