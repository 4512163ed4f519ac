#include "platform/linux/mounts/mount_drive_queries.h"

#include <chrono>
#include <cstdio>
#include <memory>

MountDriveQueries::Ahead MountDriveQueries::SurveyAhead(const std::string& file,
                                                        std::uint64_t largestFile,
                                                        const std::vector<std::string>& folders) {
  MountSurvey::Options options = options_;
  options.file = file;
  options.largestFile = largestFile;
  options.folders = folders;
  auto taken = std::make_shared<std::promise<AskedFile>>();
  auto judged = std::make_shared<std::promise<std::vector<bool>>>();
  Ahead ahead{taken->get_future().share(), judged->get_future().share()};
  options.fileTaken = [taken](const AskedFile& read) { taken->set_value(read); };
  options.foldersJudged = [judged](const std::vector<bool>& stalled) {
    judged->set_value(stalled);
  };
  // The survey takes the options, and with them the last holds on the
  // promises: a survey that ends without keeping one breaks it rather than
  // leave its reader waiting.
  ahead_ = std::async(std::launch::async, [options = std::move(options)]() mutable {
    return MountSurvey(std::move(options));
  });
  return ahead;
}

std::vector<ListedDrive> MountDriveQueries::ListDrives(int firstDrive) {
  std::vector<ListedDrive> answers;
  const auto survey = [&] {
    if (ahead_.valid()) {
      current_.emplace(ahead_.get());
    } else {
      current_.emplace(options_);
    }
    if (!current_->Problem().empty()) {
      std::fprintf(stderr, "volarik: %s\n", current_->Problem().c_str());
    }
    answers = current_->ListDrives(firstDrive);
  };
  // A survey made ahead that has ended is taken at once: a wait would only
  // have the window paint its list empty before it is filled.
  if (ahead_.valid() && ahead_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    survey();
  } else {
    runAsking_(survey);
  }
  return answers;
}

MountSurvey& MountDriveQueries::Current() {
  if (!current_) current_.emplace(options_);
  return *current_;
}

int MountDriveQueries::LeftOut() const { return current_ ? current_->Selection().unreadable : 0; }

std::string MountDriveQueries::DriveName(std::string root) {
  return Current().DriveName(std::move(root));
}

std::string MountDriveQueries::DriveSource(const std::string& root) {
  return Current().DriveSource(root);
}

bool MountDriveQueries::RootOpens(const std::string& root) { return Current().RootOpens(root); }

std::uint32_t MountDriveQueries::DriveType(const std::string& root) {
  return Current().DriveType(root);
}

bool MountDriveQueries::FreeSpace(const std::string& root, ClusterCounts& counts) {
  return Current().FreeSpace(root, counts);
}

bool MountDriveQueries::VolumeInformation(const std::string& root, std::string& label,
                                          std::string& fileSystem) {
  return Current().VolumeInformation(root, label, fileSystem);
}

bool MountDriveQueries::DrivePathToUnc(const std::string& root, std::string& unc) {
  return Current().DrivePathToUnc(root, unc);
}
