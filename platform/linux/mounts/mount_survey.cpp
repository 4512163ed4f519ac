#include "platform/linux/mounts/mount_survey.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>

#include "platform/linux/mounts/path_mounts.h"
#include "platform/linux/mounts/stalled_folders.h"
#include "survey/drive_type.h"

ClusterCounts CountsOfFileSystem(const MountSpace& space) {
  return FoldIntoClusterCounts(space.fragment, space.blocks, space.available);
}

namespace {

using CandidateOfDevice = std::unordered_map<dev_t, const CandidateMount*>;

CandidateOfDevice CandidatesByDevice(const std::vector<CandidateMount>& candidates) {
  CandidateOfDevice ofDevice;
  ofDevice.reserve(candidates.size());
  for (const CandidateMount& candidate : candidates) {
    if (candidate.mount->device != 0) ofDevice.emplace(candidate.mount->device, &candidate);
  }
  return ofDevice;
}

// The lookup of a path whose text lies on `on` (null: on no mount known).
// It is a call on the file system there, as the table's call on the mount
// listed for it is (a bind's too): it has that mount's claim, so that the two
// leave one asker between them, and is claimed before it is made (as every
// lookup is), marking it where that mount is not known to stall as a call
// claimed late does. Where no mount is listed for it, it has a claim of its
// own, taken first.
AskedMount LookupOn(const char* path, const MountEntry* on, const CandidateOfDevice& listed) {
  if (on == nullptr) return {path, true, true, 0};
  const auto candidate = on->device != 0 ? listed.find(on->device) : listed.end();
  if (candidate == listed.end()) return {path, true, true, ClaimKeyOf(*on)};
  return {path, candidate->second->mayStall, true, ClaimKeyOf(*candidate->second->mount)};
}

}  // namespace

MountSurvey::MountSurvey() : MountSurvey(Options{}) {}

MountSurvey::MountSurvey(Options options) {
  auto table = ReadMountTable(options.mountTable);
  mountTableRead_ = table.has_value();
  if (!table) {
    Asking asking;  // the file, and the folders, still
    const LookupHolders holders({}, {});
    WatchFolders(options.folders, holders, options.foldersJudged, asking);
    Ask(std::move(asking), holders, options);
    return;
  }
  {
    Kept kept = options.paths.empty() ? AskEveryMount(*table, options) : AskPaths(*table, options);
    // A drive's space is that of the last mount kept on its point.
    std::vector<std::size_t> lastOnPoint;
    selection_ = kept.plan.Pick(kept.keep, lastOnPoint);
    spaces_.reserve(selection_.drives.size());
    for (const std::size_t last : lastOnPoint) spaces_.push_back(kept.spaces[last]);
    // Gone before the next: at thousands of drives each is a large block.
    std::vector<std::optional<MountSpace>>().swap(kept.spaces);
    spaceOf_.reserve(selection_.drives.size());
    for (const LinuxDrive& drive : selection_.drives) {
      const auto spaceOf = kept.spaceOf.find(drive.target);
      spaceOf_.push_back(spaceOf != kept.spaceOf.end() ? spaceOf->second : std::string_view());
    }
    selection_.unreadable = kept.unreadable;
  }
}

void MountSurvey::PlanDrives(const std::vector<const MountEntry*>& mounts, const DeviceFacts& facts,
                             Kept& kept) {
  kept.plan = DrivePlan(mounts, facts);
  std::vector<LinuxDrive>& drives = kept.plan.Drives();
  std::size_t size = 0;
  for (const LinuxDrive& drive : drives) {
    size += drive.target.size() + drive.source.size() + drive.fileSystemType.size();
  }
  // Never grown: the views stay where they are put.
  texts_.reserve(size);
  const auto keep = [this](std::string_view& text) {
    const std::size_t at = texts_.size();
    texts_.insert(texts_.end(), text.begin(), text.end());
    text = std::string_view(texts_.data() + at, text.size());
  };
  for (LinuxDrive& drive : drives) {
    keep(drive.target);
    keep(drive.source);
    keep(drive.fileSystemType);
  }
}

MountSurvey::Kept MountSurvey::AskEveryMount(const MountTable& table, const Options& options) {
  const std::vector<CandidateMount> candidates = CandidateMounts(table);
  const LookupHolders holders(table, candidates);
  Asking asking;
  // Told as soon as may be: the candidates come first among the mounts
  // asked.
  WatchFolders(options.folders, holders, options.foldersJudged, asking);
  std::vector<AskedMount>& asked = asking.mounts;
  asked.reserve(candidates.size());
  std::vector<const MountEntry*> mounts;
  mounts.reserve(candidates.size());
  for (const CandidateMount& candidate : candidates) {
    asked.push_back(
        {candidate.mount->target.c_str(), candidate.mayStall, false, ClaimKeyOf(*candidate.mount)});
    mounts.push_back(candidate.mount);
  }
  // The layer of each union mount is looked up beside them: by its text
  // alone it may seem to lie on a mount that covers the one it is on. A
  // lookup means something only in the system whose table this is.
  std::vector<std::size_t> layered;  // candidates whose layer is looked up, in order
  if (options.mountTable.empty()) {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (candidates[i].mount->unionLayer.rfind('/', 0) == 0) layered.push_back(i);
    }
  }
  if (!layered.empty()) {
    const std::vector<bool> visible = VisibleMounts(table);
    const CandidateOfDevice listed = CandidatesByDevice(candidates);
    for (const std::size_t i : layered) {
      // The lookup passes the mounts above the one its text lies on.
      const std::string& layer = candidates[i].mount->unionLayer;
      const std::size_t byText = MountOfPathText(table, visible, layer);
      asked.push_back(
          LookupOn(layer.c_str(), byText != SIZE_MAX ? &table[byText] : nullptr, listed));
    }
  }
  // Worked out while the mounts are asked: none of it needs their answers.
  Kept kept;
  bool planned = false;
  asking.meanwhile = [&] {
    PlanDrives(mounts, options.facts, kept);
    planned = true;
  };
  const AskedMounts answers = Ask(std::move(asking), holders, options);
  if (!planned) PlanDrives(mounts, options.facts, kept);

  // A file system without blocks holds no storage, as for df; one the user
  // may not read is left out and counted; a mount point that is not there
  // (a stale entry of the table) is left out, as df does.
  kept.keep.resize(candidates.size());
  kept.spaces.resize(candidates.size());
  std::unordered_map<dev_t, std::size_t> keptOfDevice;  // for the union mounts
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const MountAnswer* answer = &answers.answers[i];
    const auto outcome = answer->outcome;
    if (outcome == MountAnswer::Outcome::Refused) {
      ++kept.unreadable;
      continue;
    }
    if (outcome == MountAnswer::Outcome::Answered && answer->space.blocks == 0) continue;
    if (outcome == MountAnswer::Outcome::Failed &&
        (answer->error == ENOENT || answer->error == ENOTDIR)) {
      continue;
    }
    kept.keep[i] = true;
    if (outcome == MountAnswer::Outcome::Answered) kept.spaces[i] = answer->space;
    if (!layered.empty()) keptOfDevice.emplace(candidates[i].mount->device, i);
  }
  // A union mount's space is that of the kept file system its layer's
  // lookup reached; one whose lookup did not answer is its own, so that its
  // space is shown rather than lost. A union mount answers with its layer's
  // file system's size: one of another size is not the layer's (the layer
  // lies on a mount covered since, and the lookup reached the cover). A
  // mount point stands for the last mount kept on it, as for a drive; they
  // are found by their points only where there are union mounts.
  const auto pointOf = [&mounts](std::size_t k) { return IndexKey{0, mounts[k]->target}; };
  FlatIndex keptOnPoint(layered.empty() ? 0 : mounts.size());
  for (std::size_t k = 0; k < mounts.size() && !layered.empty(); ++k) {
    if (kept.keep[k]) keptOnPoint.Put(pointOf(k), k, true, pointOf);
  }
  const auto spaceOn = [&](std::string_view point) -> const std::optional<MountSpace>* {
    const std::size_t k = keptOnPoint.Find({0, point}, pointOf);
    return k != SIZE_MAX ? &kept.spaces[k] : nullptr;
  };
  const auto sameSize = [&spaceOn](const MountEntry& mount, const MountEntry& holder) {
    const auto& space = *spaceOn(mount.target);
    const auto& holderSpace = *spaceOn(holder.target);
    return !space || !holderSpace ||
           (space->fragment == holderSpace->fragment && space->blocks == holderSpace->blocks);
  };
  std::unordered_map<int, const MountEntry*> mountOfId;
  if (!layered.empty()) {
    for (const MountEntry& mount : table) mountOfId.emplace(mount.id, &mount);
  }
  for (std::size_t k = 0; k < layered.size(); ++k) {
    const MountEntry& mount = *candidates[layered[k]].mount;
    const MountAnswer& answer = answers.answers[candidates.size() + k];
    if (!answer.mountId || spaceOn(mount.target) == nullptr) continue;
    const auto reached = mountOfId.find(*answer.mountId);
    if (reached == mountOfId.end()) continue;
    const auto holder = keptOfDevice.find(reached->second->device);
    if (holder != keptOfDevice.end() && mounts[holder->second]->device != mount.device &&
        sameSize(mount, *mounts[holder->second])) {
      // The holder's point as its drive keeps it, beyond the table.
      kept.spaceOf[mount.target] = kept.plan.Drives()[holder->second].target;
    }
  }
  return kept;
}

MountSurvey::Kept MountSurvey::AskPaths(const MountTable& table, const Options& options) {
  const std::vector<bool> visible = VisibleMounts(table);
  // A mount of the table is listed as the candidate of its device (a bind
  // as its whole file system), or as itself where it is none (a pseudo file
  // system named by a path).
  const std::vector<CandidateMount> candidates = CandidateMounts(table);
  const CandidateOfDevice candidateOfDevice = CandidatesByDevice(candidates);
  std::unordered_map<int, std::size_t> indexOfId;
  std::unordered_map<const MountEntry*, std::size_t> indexOfMount;
  for (std::size_t i = 0; i < table.size(); ++i) {
    indexOfId.emplace(table[i].id, i);
    indexOfMount.emplace(&table[i], i);
  }
  const auto listedAs = [&](std::size_t index) {
    const auto candidate = candidateOfDevice.find(table[index].device);
    return candidate != candidateOfDevice.end() && table[index].device != 0
               ? candidate->second->mount
               : &table[index];
  };

  char directory[4096];
  const std::string workingDirectory =
      ::getcwd(directory, sizeof(directory)) != nullptr ? directory : "";
  std::vector<std::size_t> byText;  // per path, its mount by its text
  std::vector<AskedMount> asked;
  for (std::size_t p = 0; p < options.paths.size(); ++p) {
    const std::string& path = options.paths[p];
    byText.push_back(
        path.empty() || (path[0] != '/' && workingDirectory.empty())
            ? SIZE_MAX
            : MountOfPathText(table, visible, AbsolutePathText(path, workingDirectory)));
    // A path on a mount whose call still waits would stall a new one too.
    asked.push_back(LookupOn(path.c_str(), byText[p] != SIZE_MAX ? &table[byText[p]] : nullptr,
                             candidateOfDevice));
  }
  Asking asking;
  asking.mounts = std::move(asked);
  const AskedMounts answers = Ask(std::move(asking), LookupHolders(table, candidates), options);
  std::vector<const MountAnswer*> answerOf(options.paths.size());
  for (std::size_t p = 0; p < options.paths.size(); ++p) answerOf[p] = &answers.answers[p];

  std::map<std::size_t, std::optional<MountSpace>> listed;  // by table index, in table order
  for (std::size_t p = 0; p < options.paths.size(); ++p) {
    const MountAnswer* answer = answerOf[p];
    const auto outcome = answer != nullptr ? answer->outcome : MountAnswer::Outcome::NoAnswer;
    const auto reached =
        answer != nullptr && answer->mountId ? indexOfId.find(*answer->mountId) : indexOfId.end();
    if (reached != indexOfId.end()) {
      auto& space = listed[indexOfMount.at(listedAs(reached->second))];
      if (outcome == MountAnswer::Outcome::Answered) space = answer->space;
    } else if (outcome != MountAnswer::Outcome::NoAnswer && !answer->mountId) {
      pathErrors_.push_back({options.paths[p], answer->error});
    } else if (byText[p] != SIZE_MAX) {
      // Not in time, or on a mount mounted since the table was read.
      listed.try_emplace(indexOfMount.at(listedAs(byText[p])));
    } else {
      pathErrors_.push_back({options.paths[p], ETIMEDOUT});
    }
  }
  Kept kept;
  std::vector<const MountEntry*> mounts;
  mounts.reserve(listed.size());
  for (const auto& [index, space] : listed) {
    mounts.push_back(&table[index]);
    kept.spaces.push_back(space);
  }
  PlanDrives(mounts, options.facts, kept);
  kept.keep.assign(mounts.size(), true);
  return kept;
}

AskedMounts MountSurvey::Ask(Asking asking, const LookupHolders& holders, const Options& options) {
  asking.file = options.file;
  asking.largestFile = options.largestFile;
  asking.fileTaken = options.fileTaken;
  if (!options.file.empty()) {
    const FileClaim claim = FileClaimOf(holders, options.file);
    asking.fileClaimKey = claim.key;
    asking.fileMayStall = claim.mayStall;
  }
  AskerOptions asker;
  if (options.statvfs) {
    asker.query = options.statvfs;
  } else if (options.forkAsker) {
    asker.fork = true;
  } else {
    asker.program = options.asker.empty() ? DefaultAskerProgram() : options.asker;
  }
  asker.claims = options.claims;
  asker.timeout = options.timeout;
  asker.lostAfter = options.lostAfter;
  AskedMounts answers = AskMountsWithin(asking, asker);
  file_ = std::move(answers.file);
  problem_ = answers.problem;
  askerStarted_ = answers.started;
  return answers;
}

std::size_t MountSurvey::IndexOf(std::string_view mountPoint) const {
  const std::vector<LinuxDrive>& drives = selection_.drives;
  for (std::size_t i = lastAsked_; i < drives.size() && i <= lastAsked_ + 1; ++i) {
    if (drives[i].target == mountPoint) return lastAsked_ = i;
  }
  const auto pointOf = [&drives](std::size_t i) { return IndexKey{0, drives[i].target}; };
  if (driveOf_.empty() && !drives.empty()) {
    driveOf_ = FlatIndex(drives.size());
    for (std::size_t i = 0; i < drives.size(); ++i) driveOf_.Put(pointOf(i), i, false, pointOf);
  }
  const std::size_t found = driveOf_.Find({0, mountPoint}, pointOf);
  if (found == SIZE_MAX) return SIZE_MAX;
  return lastAsked_ = found;
}

const LinuxDrive* MountSurvey::DriveOf(std::string_view mountPoint) const {
  const std::size_t index = IndexOf(mountPoint);
  return index != SIZE_MAX ? &selection_.drives[index] : nullptr;
}

const std::optional<MountSpace>& MountSurvey::SpaceOf(std::string_view mountPoint) const {
  static const std::optional<MountSpace> none;
  const std::size_t index = IndexOf(mountPoint);
  return index != SIZE_MAX ? spaces_[index] : none;
}

std::vector<ListedDrive> MountSurvey::ListDrives(int firstDrive) {
  std::vector<ListedDrive> listed;
  listed.reserve(selection_.drives.size());
  for (std::size_t i = 0; i < selection_.drives.size(); ++i) {
    const LinuxDrive& drive = selection_.drives[i];
    if (drive.floppy && firstDrive > 1) continue;
    ListedDrive& entry = listed.emplace_back();
    entry.root = drive.target;
    entry.spaceOf = spaceOf_[i];
    // What AskDrive would have of the single queries, taken by the drive's
    // place instead of by its mount point, query by query: every drive
    // listed opens.
    DriveAnswers& answers = entry.answers;
    answers.rootOpens = true;
    answers.type = drive.type;
    if (spaces_[i]) answers.counts = CountsOfFileSystem(*spaces_[i]);
    answers.volume = VolumeTexts{drive.label, std::string(drive.fileSystemType)};
    if (drive.type == kDriveRemote) answers.unc = UncOfSource(drive.source);
  }
  // A scan asks for the listed drives' sources next, from the first: found
  // there without the table of every mount point.
  lastAsked_ = 0;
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
  fileSystem = drive->fileSystemType;
  return true;
}

bool MountSurvey::DrivePathToUnc(const std::string& root, std::string& unc) {
  const LinuxDrive* drive = DriveOf(root);
  if (drive == nullptr) return false;
  const auto converted = UncOfSource(drive->source);
  if (!converted) return false;
  unc = *converted;
  return true;
}

std::string MountSurvey::DriveSource(const std::string& root) {
  const LinuxDrive* drive = DriveOf(root);
  return drive != nullptr ? std::string(drive->source) : std::string{};
}

namespace {

// FNV-1a, the same in every process.
constexpr std::uint64_t kHashStart = 14695981039346656037ull;

void AddToHash(std::uint64_t& hash, std::string_view bytes) {
  for (const char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ull;
  }
  hash ^= 0xff;  // ends each field
  hash *= 1099511628211ull;
}

// A claim key is made for every mount of every survey: its fields go in a
// word at a time, each word mixed in by a multiplication and a shift, the
// same in every process.
void MixIn(std::uint64_t& hash, std::uint64_t word) {
  hash = (hash ^ word) * 0x9e3779b97f4a7c15ull;
  hash ^= hash >> 32;
}

void AddWords(std::uint64_t& hash, std::string_view bytes) {
  std::size_t at = 0;
  for (; at + sizeof(std::uint64_t) <= bytes.size(); at += sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + at, sizeof(word));
    MixIn(hash, word);
  }
  std::uint64_t rest = 0;
  std::memcpy(&rest, bytes.data() + at, bytes.size() - at);
  MixIn(hash, rest);
  MixIn(hash, bytes.size());  // ends each field
}

}  // namespace

std::uint64_t ClaimKeyOf(const MountEntry& mount) {
  std::uint64_t hash = kHashStart;
  MixIn(hash, static_cast<std::uint32_t>(mount.id));
  MixIn(hash, static_cast<std::uint64_t>(mount.device));
  AddWords(hash, mount.target);
  AddWords(hash, mount.fileSystemType);
  AddWords(hash, mount.source);
  AddWords(hash, mount.root);
  // The last words reach every bit.
  hash *= 0xbf58476d1ce4e5b9ull;
  return hash ^ (hash >> 31);
}

const CandidateMount* CandidateAbove(const std::vector<CandidateMount>& candidates,
                                     const std::string& path) {
  const CandidateMount* holder = nullptr;
  for (const CandidateMount& candidate : candidates) {
    const std::string& point = candidate.mount->target;
    const bool above = point == "/" || (path.size() > point.size() && path.starts_with(point) &&
                                        path[point.size()] == '/');
    if (above && (holder == nullptr || point.size() > holder->mount->target.size())) {
      holder = &candidate;
    }
  }
  return holder;
}

FileClaim FileClaimOf(const LookupHolders& holders, const std::string& path) {
  const LookupHolders::Reached reached = holders.Of(path, LookupHolders::Links::NotRead);
  const CandidateMount* holder =
      reached.candidate != SIZE_MAX ? &holders.Candidate(reached.candidate) : nullptr;
  if (holder != nullptr && holder->mayStall) return {ClaimKeyOf(*holder->mount), true};
  std::uint64_t key = holder != nullptr ? ClaimKeyOf(*holder->mount) : kHashStart;
  // By the path followed: every name of the file has the same claim.
  AddToHash(key, reached.followed);
  return {key, false};
}

std::optional<std::string> UncOfSource(std::string_view source) {
  std::string server;
  std::string path;
  if (source.starts_with("//")) {
    const std::size_t slash = source.find('/', 2);
    server = source.substr(2, slash == std::string_view::npos ? std::string_view::npos : slash - 2);
    path = slash == std::string_view::npos ? std::string_view() : source.substr(slash + 1);
  } else if (const std::size_t colon = source.find(':'); colon != std::string_view::npos) {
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
