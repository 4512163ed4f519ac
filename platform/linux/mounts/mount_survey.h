#pragma once

#include <sys/statvfs.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/linux/mounts/drive_selection.h"
#include "platform/linux/mounts/flat_index.h"
#include "platform/linux/mounts/lookup_holders.h"
#include "platform/linux/mounts/mount_asker.h"
#include "platform/linux/mounts/mount_claim.h"
#include "survey/drive_queries.h"

// The counts of a file system in the table's terms: a cluster is one
// fragment of one-byte sectors, folded to fit 32 bits.
ClusterCounts CountsOfFileSystem(const MountSpace& space);

// One survey of the mounts, made when it is built: the mount table read once
// and every mount asked once; its drives are the selected mounts, every one
// of them, each by its mount point as its root. All of the mounts are asked
// at once, in an asker process, under one deadline, and the settings file is
// read there too; a mount whose call of an earlier scan or run still waits is
// not asked again and counts as not answering. The layer of a union mount is
// looked up there as well: the file system the lookup reaches holds its
// space (ListedDrive::spaceOf). MountDriveQueries makes a new one for every
// scan.
class MountSurvey : public DriveQueries {
 public:
  struct Options {
    // Empty: the running system's; only there are union mounts' layers
    // looked up.
    std::string mountTable;
    DeviceFacts facts = SystemDeviceFacts();
    // The asker is forked from this process without exec (AskerOptions::
    // fork): only for a caller that has no other thread.
    bool forkAsker = false;
    // Otherwise the asker program; empty: DefaultAskerProgram().
    std::string asker;
    // Asks in threads of this process instead of an asker (tests).
    StatvfsFunction statvfs;
    std::chrono::milliseconds timeout = kScanDeadline;
    std::chrono::milliseconds lostAfter = kLostCallAfter;
    // The name space of the claims on mounts; empty: none are made.
    std::string claims = kClaimSpace;
    // A file read whole under the same deadline (the settings file); empty:
    // none.
    std::string file;
    std::uint64_t largestFile = 1 << 20;
    // Called once with the file as soon as it is in, before the mounts'
    // answers are (Asking::fileTaken).
    std::function<void(const AskedFile& file)> fileTaken;
    // When given, the drives are the file systems that hold these paths,
    // each once, in table order: each path is looked up in the asker, and
    // one whose lookup does not answer in time is taken by its text, on a
    // mount not answering.
    std::vector<std::string> paths;
    // Folders of which the caller must know before the survey ends whether
    // their file systems answer (the ones the window's toolkit reads as it
    // starts): `foldersJudged` is called once, as soon as that is known
    // (StalledFolders).
    std::vector<std::string> folders;
    std::function<void(const std::vector<bool>& stalled)> foldersJudged;
  };
  // A path that could not be looked up, and the error (errno) of its lookup.
  struct PathError {
    std::string path;
    int error = 0;
  };
  // A claim older than this is a call its server lost: asked again.
  static constexpr std::chrono::milliseconds kLostCallAfter{60000};

  MountSurvey();
  explicit MountSurvey(Options options);
  // Moved, never copied: the drives' texts are views of its own copy of them,
  // and the drives are found by views of their own mount points.
  MountSurvey(MountSurvey&&) = default;
  MountSurvey& operator=(MountSurvey&&) = default;

  const DriveSelection& Selection() const { return selection_; }
  // False when the mount table could not be read: then there are no drives.
  bool MountTableRead() const { return mountTableRead_; }
  const std::vector<PathError>& PathErrors() const { return pathErrors_; }
  // The file asked for, as the asker read it.
  const AskedFile& File() const { return file_; }
  // What kept mounts from being asked, for the user; empty when nothing did.
  const std::string& Problem() const { return problem_; }
  // False when no asker could be had: then no mount was asked at all.
  bool AskerStarted() const { return askerStarted_; }
  // The drive on this mount point, or null.
  const LinuxDrive* DriveOf(std::string_view mountPoint) const;
  // The free-space answer of a drive, as the scan got it.
  const std::optional<MountSpace>& SpaceOf(std::string_view mountPoint) const;

  std::vector<ListedDrive> ListDrives(int firstDrive) override;
  bool RootOpens(const std::string& root) override;
  std::uint32_t DriveType(const std::string& root) override;
  bool FreeSpace(const std::string& root, ClusterCounts& counts) override;
  bool VolumeInformation(const std::string& root, std::string& label,
                         std::string& fileSystem) override;
  bool DrivePathToUnc(const std::string& root, std::string& unc) override;
  // A mount is known by its mount point, its root.
  std::string DriveName(std::string root) override { return root; }
  std::string DriveSource(const std::string& root) override;

 private:
  // The mounts of the table to list, and the answers of their space.
  struct Kept {
    // The drives of the mounts to list, and which of them are kept.
    DrivePlan plan;
    std::vector<bool> keep;                         // by the plan's mount
    std::vector<std::optional<MountSpace>> spaces;  // by the plan's mount
    // Of a union mount, the mount point of the kept mount whose file system
    // holds its layer; by mount point.
    std::unordered_map<std::string_view, std::string_view> spaceOf;
    int unreadable = 0;
  };
  Kept AskEveryMount(const MountTable& table, const Options& options);
  Kept AskPaths(const MountTable& table, const Options& options);
  // Asks `asking`'s mounts, and reads the options' file.
  AskedMounts Ask(Asking asking, const LookupHolders& holders, const Options& options);
  // Plans the drives of these mounts, and copies their texts out of the
  // mount table into texts_, which their views show from then on: the
  // table, many times their size, goes.
  void PlanDrives(const std::vector<const MountEntry*>& mounts, const DeviceFacts& facts,
                  Kept& kept);
  // The index of the drive on this mount point; SIZE_MAX for none.
  std::size_t IndexOf(std::string_view mountPoint) const;

  DriveSelection selection_;
  // The drives' texts one after the other: a block of its own, which a move
  // leaves where it is.
  std::vector<char> texts_;
  bool mountTableRead_ = false;
  std::vector<std::optional<MountSpace>> spaces_;  // by drive
  std::vector<std::string_view> spaceOf_;          // by drive: ListedDrive::spaceOf, in texts_
  // By mount point, made when first needed: a scan asks one drive after the
  // other, each a few times in a row, so the drive asked last or the one
  // after it is nearly always the one asked (one thread at a time, as a
  // scan asks).
  mutable FlatIndex driveOf_;
  mutable std::size_t lastAsked_ = 0;
  std::vector<PathError> pathErrors_;
  AskedFile file_;
  std::string problem_;
  bool askerStarted_ = false;
};

// Names a mount's claim: its id and device, and what else tells one mount
// put in the place of another apart (point, type, source, root).
std::uint64_t ClaimKeyOf(const MountEntry& mount);

// The claim on reading a file, as on a mount's call. On a mount that may
// stall it is the claim on the mount its lookup reaches (as `holders` finds
// it, a bind of that mount's folder included; its links are not read, as a
// lookup here is not bounded, so a file reached through a link is on its
// text's mount): the read passes it, so that while a call on it waits a read
// would wait too, and one asker holds both. Elsewhere the file has a claim of
// its own, taken late.
struct FileClaim {
  std::uint64_t key = 0;
  bool mayStall = false;
};
FileClaim FileClaimOf(const LookupHolders& holders, const std::string& path);

// The candidate whose mount point is the deepest above the path's text (a
// path ending in "/" below a mount point's own), or null.
const CandidateMount* CandidateAbove(const std::vector<CandidateMount>& candidates,
                                     const std::string& path);

// "server:/export/home" gives "\\server\export\home\", "//server/share"
// gives "\\server\share\": a network source in the UNC form.
std::optional<std::string> UncOfSource(std::string_view source);
