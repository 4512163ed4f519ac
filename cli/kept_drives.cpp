/*
 * Passes both kinds of answer through the predicate, erasing rejected drives from the list but
 * only blanking them in the table.
 */
#include "cli/kept_drives.h"

std::vector<ListedDrive> KeptDrives::ListDrives(int firstDrive) {
  std::vector<ListedDrive> drives = drives_.ListDrives(firstDrive);
  std::erase_if(drives, [this](const ListedDrive& drive) { return !keep_(drive); });
  return drives;
}

DriveAnswerTable KeptDrives::AskDrives(int firstDrive) {
  DriveAnswerTable answers = drives_.AskDrives(firstDrive);
  for (int driveNumber = firstDrive; driveNumber <= kDriveCount; ++driveNumber) {
    DriveAnswers& drive = answers[driveNumber - 1];
    // Resetting in place keeps drive n at index n - 1.
    if (drive.rootOpens && !keep_({RootPath(driveNumber), drive})) drive = DriveAnswers{};
  }
  return answers;
}
