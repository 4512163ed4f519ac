#pragma once

#include <functional>
#include <future>
#include <optional>

#include "platform/linux/mounts/mount_survey.h"

// The drives of the mount table as it stands when a scan begins: each scan
// takes a new MountSurvey, so that a window open for hours shows what is
// mounted now.
class MountDriveQueries : public DriveQueries {
 public:
  // Runs the asking, which takes up to the scan's deadline: a window passes
  // one that keeps it painted meanwhile.
  using AskingRunner = std::function<void(const std::function<void()>& asking)>;

  explicit MountDriveQueries(
      MountSurvey::Options options = {},
      AskingRunner runAsking = [](const std::function<void()>& asking) { asking(); })
      : options_(std::move(options)), runAsking_(std::move(runAsking)) {}

  struct Ahead {
    // The file's text.
    std::shared_future<AskedFile> file;
    // Of each folder, whether its file system did not answer
    // (MountSurvey::Options::foldersJudged).
    std::shared_future<std::vector<bool>> stalledFolders;
  };
  // Begins the next scan's reading of the table and asking of the mounts
  // now, so that it runs beside the caller's own start-up; the next scan
  // takes its answers. Its asker reads `file` too (not empty), whose text
  // comes as soon as it is in, before the mounts' answers, and so does the
  // verdict on the folders.
  Ahead SurveyAhead(const std::string& file, std::uint64_t largestFile,
                    const std::vector<std::string>& folders = {});

  std::vector<ListedDrive> ListDrives(int firstDrive) override;
  std::string DriveName(std::string root) override;
  std::string DriveSource(const std::string& root) override;
  int LeftOut() const override;
  bool RootOpens(const std::string& root) override;
  std::uint32_t DriveType(const std::string& root) override;
  bool FreeSpace(const std::string& root, ClusterCounts& counts) override;
  bool VolumeInformation(const std::string& root, std::string& label,
                         std::string& fileSystem) override;
  bool DrivePathToUnc(const std::string& root, std::string& unc) override;

 private:
  MountSurvey& Current();

  MountSurvey::Options options_;
  AskingRunner runAsking_;
  std::optional<MountSurvey> current_;
  std::future<MountSurvey> ahead_;
};
