#include "platform/linux/mounts/mount_survey.h"

#include <string_view>
#include <unordered_map>

#include "survey/drive_image.h"

ClusterCounts CountsOfFileSystem(const MountSpace& space) {
  return FoldIntoClusterCounts(space.fragment, space.blocks, space.available);
}

MountSurvey::MountSurvey() : MountSurvey(Options{}) {}

MountSurvey::MountSurvey(Options options) {
  const auto table = ReadMountTable(options.mountTable);
  mountTableRead_ = table.has_value();
  if (!table) return;
  const std::vector<CandidateMount> candidates = CandidateMounts(*table);
  const StuckAskers stuckAskers(options.stuckAskers);
  const std::set<MountKey> stuck = stuckAskers.StillStuck();
  const auto keyOf = [](const MountEntry& mount) {
    return MountKey{mount.id, static_cast<std::uint64_t>(mount.device)};
  };
  std::vector<AskedMount> asked;
  std::vector<std::size_t> candidateOfAsked;
  asked.reserve(candidates.size());
  candidateOfAsked.reserve(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (!stuck.empty() && stuck.count(keyOf(*candidates[i].mount)) != 0) continue;
    asked.push_back({candidates[i].mount->target.c_str(), candidates[i].mayStall});
    candidateOfAsked.push_back(i);
  }
  const AskedMounts answers = AskMountsWithin(options.statvfs, asked, options.timeout);
  std::vector<const MountAnswer*> answerOf(candidates.size());
  std::vector<MountKey> unanswered;
  for (std::size_t a = 0; a < asked.size(); ++a) {
    answerOf[candidateOfAsked[a]] = &answers.answers[a];
    if (answers.answers[a].outcome == MountAnswer::Outcome::NoAnswer) {
      unanswered.push_back(keyOf(*candidates[candidateOfAsked[a]].mount));
    }
  }
  if (!unanswered.empty()) stuckAskers.Record(unanswered, answers.asker);

  // A file system without blocks holds no storage, as for df; one the user
  // may not read is left out and counted.
  std::vector<const MountEntry*> kept;
  std::unordered_map<std::string_view, const MountAnswer*> answerOfKept;
  int unreadable = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const MountAnswer* answer = answerOf[i];
    const auto outcome = answer != nullptr ? answer->outcome : MountAnswer::Outcome::NoAnswer;
    if (outcome == MountAnswer::Outcome::Refused) {
      ++unreadable;
      continue;
    }
    if (outcome == MountAnswer::Outcome::Answered && answer->space.blocks == 0) continue;
    kept.push_back(candidates[i].mount);
    if (outcome == MountAnswer::Outcome::Answered) {
      answerOfKept.emplace(candidates[i].mount->target, answer);
    }
  }
  selection_ = OrderDrives(kept, options.facts);
  for (std::size_t i = 0; i < selection_.drives.size(); ++i) {
    const std::string& target = selection_.drives[i].mount.target;
    driveOf_.emplace(target, i);
    const auto answer = answerOfKept.find(target);
    spaces_.push_back(answer != answerOfKept.end() ? std::optional(answer->second->space)
                                                   : std::nullopt);
  }
  selection_.unreadable = unreadable;
}

const LinuxDrive* MountSurvey::DriveOf(const std::string& mountPoint) const {
  const auto found = driveOf_.find(mountPoint);
  return found != driveOf_.end() ? &selection_.drives[found->second] : nullptr;
}

const std::optional<MountSpace>& MountSurvey::SpaceOf(const std::string& mountPoint) const {
  static const std::optional<MountSpace> none;
  const auto found = driveOf_.find(mountPoint);
  return found != driveOf_.end() ? spaces_[found->second] : none;
}

std::vector<ListedDrive> MountSurvey::ListDrives(int firstDrive) {
  std::vector<ListedDrive> listed;
  listed.reserve(selection_.drives.size());
  for (const LinuxDrive& drive : selection_.drives) {
    if (drive.floppy && firstDrive > 1) continue;
    ListedDrive& entry = listed.emplace_back();
    entry.root = drive.mount.target;
    AskDrive(*this, entry.root, entry.answers, [](const DriveAnswers&) {});
  }
  return listed;
}

bool MountSurvey::RootOpens(const std::string& root) { return DriveOf(root) != nullptr; }

std::uint32_t MountSurvey::DriveType(const std::string& root) {
  const LinuxDrive* drive = DriveOf(root);
  return drive != nullptr ? drive->type : kDriveNoRootDir;
}

bool MountSurvey::FreeSpace(const std::string& root, ClusterCounts& counts) {
  const auto& space = SpaceOf(root);
  if (!space) return false;
  counts = CountsOfFileSystem(*space);
  return true;
}

bool MountSurvey::VolumeInformation(const std::string& root, std::string& label,
                                    std::string& fileSystem) {
  const LinuxDrive* drive = DriveOf(root);
  if (drive == nullptr) return false;
  label = drive->label;
  fileSystem = drive->mount.fileSystemType;
  return true;
}

bool MountSurvey::DrivePathToUnc(const std::string& root, std::string& unc) {
  const LinuxDrive* drive = DriveOf(root);
  if (drive == nullptr) return false;
  const auto converted = UncOfSource(drive->mount.source);
  if (!converted) return false;
  unc = *converted;
  return true;
}

std::string MountSurvey::DriveName(const std::string& root) {
  const LinuxDrive* drive = DriveOf(root);
  return drive != nullptr ? drive->mount.target : root;
}

std::string MountSurvey::DriveSource(const std::string& root) {
  const LinuxDrive* drive = DriveOf(root);
  return drive != nullptr ? drive->mount.source : std::string{};
}

std::optional<std::string> UncOfSource(const std::string& source) {
  std::string server;
  std::string path;
  if (source.rfind("//", 0) == 0) {
    const std::size_t slash = source.find('/', 2);
    server = source.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
    path = slash == std::string::npos ? "" : source.substr(slash + 1);
  } else if (const std::size_t colon = source.find(':'); colon != std::string::npos) {
    server = source.substr(0, colon);
    path = source.substr(colon + 1);
  } else {
    return std::nullopt;
  }
  while (!path.empty() && path.front() == '/') path.erase(0, 1);
  while (!path.empty() && path.back() == '/') path.pop_back();
  if (server.empty()) return std::nullopt;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return "\\\\" + server + "\\" + path + (path.empty() ? "" : "\\");
}
