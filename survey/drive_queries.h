#pragma once

#include <string>
#include <utility>
#include <vector>

#include "survey/drive_answers.h"

// What the scan asks the system about drives. On a system with letters
// drives are numbered 1 (A) to 26 (Z) and a root path is the letter, a colon
// and a backslash ("C:\"); a system without them names its drives' roots
// itself, as many as it has.
class DriveQueries {
 public:
  virtual ~DriveQueries() = default;

  // The drives a scan shows, in row order, with their answers: here those
  // of AskDrives whose root opens, in letter order. A system without letters
  // lists every drive it has (floppies only when firstDrive is 1). Inline,
  // below: with no key function every user of the interface may have its
  // type information.
  virtual std::vector<ListedDrive> ListDrives(int firstDrive);

  // The answers of drives firstDrive to 26; the drives before firstDrive are
  // not asked. This asks one drive after the other; a system whose drives can
  // keep an answer back asks them all at once and stops waiting at
  // kScanDeadline.
  virtual DriveAnswerTable AskDrives(int firstDrive);

  // The drive column's text: the letter and colon, or where a system has no
  // letters, what the user knows the drive by. It takes the root, which the
  // scan asks by no more: a system that knows a drive by its root gives it
  // back without a copy.
  virtual std::string DriveName(std::string root) { return root.substr(0, 2); }

  // Where the drive's file system comes from (a device, a share) where the
  // system says so; empty otherwise.
  virtual std::string DriveSource(const std::string& /*root*/) { return {}; }

  // How many drives of the last asking the table could not show (not
  // readable by the user); a system with letters has none.
  virtual int LeftOut() const { return 0; }

  // Called once a scan has asked all it shows of the drives it listed
  // (their answers, names and sources) and before it makes their rows: what
  // a system keeps for the asking may go.
  virtual void ScanAsked() {}

  // The single queries, which AskDrive puts in order. None changes the
  // process's current directory.

  // The drive's root directory can be opened (there is a drive, and a medium).
  virtual bool RootOpens(const std::string& root) = 0;

  // A DriveTypeCode.
  virtual std::uint32_t DriveType(const std::string& root) = 0;

  // On success all four counts are written; on failure none.
  virtual bool FreeSpace(const std::string& root, ClusterCounts& counts) = 0;

  // On success both texts are written (the label may be empty); on failure
  // neither.
  virtual bool VolumeInformation(const std::string& root, std::string& label,
                                 std::string& fileSystem) = 0;

  // The UNC form of a network drive's root ("\\server\share\"). False for a
  // drive that is not connected to a share; `unc` is then unspecified.
  virtual bool DrivePathToUnc(const std::string& root, std::string& unc) = 0;
};

// "C:\" for drive 3.
inline std::string RootPath(int driveNumber) { return {DriveLetter(driveNumber), ':', '\\'}; }

// Asks one drive what a scan needs, each thing once, in the scan's order;
// `publish(answers)` runs after every answer, so that a caller that stops
// waiting keeps what has come. A drive whose root does not open is asked
// nothing more; only a network drive is asked for its share.
template <typename Publish>
void AskDrive(DriveQueries& queries, const std::string& root, DriveAnswers& answers,
              Publish&& publish) {
  answers.rootOpens = queries.RootOpens(root);
  publish(answers);
  if (!answers.rootOpens) return;
  answers.type = queries.DriveType(root);
  publish(answers);
  if (ClusterCounts counts; queries.FreeSpace(root, counts)) answers.counts = counts;
  publish(answers);
  if (VolumeTexts volume; queries.VolumeInformation(root, volume.label, volume.fileSystem)) {
    answers.volume = std::move(volume);
  }
  publish(answers);
  if (answers.type != kDriveRemote) return;
  if (std::string unc; queries.DrivePathToUnc(root, unc)) answers.unc = std::move(unc);
  publish(answers);
}

inline std::vector<ListedDrive> DriveQueries::ListDrives(int firstDrive) {
  DriveAnswerTable answers = AskDrives(firstDrive);
  std::vector<ListedDrive> listed;
  for (int driveNumber = firstDrive; driveNumber <= kDriveCount; ++driveNumber) {
    if (answers[driveNumber - 1].rootOpens) {
      listed.push_back({RootPath(driveNumber), std::move(answers[driveNumber - 1])});
    }
  }
  return listed;
}

inline DriveAnswerTable DriveQueries::AskDrives(int firstDrive) {
  DriveAnswerTable table;
  for (int driveNumber = firstDrive; driveNumber <= kDriveCount; ++driveNumber) {
    AskDrive(*this, RootPath(driveNumber), table[driveNumber - 1], [](const DriveAnswers&) {});
  }
  return table;
}
