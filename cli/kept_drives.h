#pragma once

#include <functional>
#include <string>

#include "survey/drive_queries.h"

// The drives of other queries that `keep` keeps: a scan lists no other one,
// so it has no row and adds nothing to the sums, and an asking gives each
// other one as a drive whose root does not open. The single queries are
// those of the drives underneath. `asked` runs once a scan has asked all it
// needs of them (ScanAsked): from then on the drives underneath may go.
class KeptDrives : public DriveQueries {
 public:
  using Keep = std::function<bool(const ListedDrive& drive)>;

  KeptDrives(DriveQueries& drives, Keep keep, std::function<void()> asked = {})
      : drives_(drives), keep_(std::move(keep)), asked_(std::move(asked)) {}

  std::vector<ListedDrive> ListDrives(int firstDrive) override;
  DriveAnswerTable AskDrives(int firstDrive) override;
  std::string DriveName(std::string root) override { return drives_.DriveName(std::move(root)); }
  std::string DriveSource(const std::string& root) override { return drives_.DriveSource(root); }
  int LeftOut() const override { return drives_.LeftOut(); }
  void ScanAsked() override {
    drives_.ScanAsked();
    if (asked_) asked_();
  }
  bool RootOpens(const std::string& root) override { return drives_.RootOpens(root); }
  std::uint32_t DriveType(const std::string& root) override { return drives_.DriveType(root); }
  bool FreeSpace(const std::string& root, ClusterCounts& counts) override {
    return drives_.FreeSpace(root, counts);
  }
  bool VolumeInformation(const std::string& root, std::string& label,
                         std::string& fileSystem) override {
    return drives_.VolumeInformation(root, label, fileSystem);
  }
  bool DrivePathToUnc(const std::string& root, std::string& unc) override {
    return drives_.DrivePathToUnc(root, unc);
  }

 private:
  DriveQueries& drives_;
  Keep keep_;
  std::function<void()> asked_;
};
