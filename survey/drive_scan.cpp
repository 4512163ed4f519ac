#include "survey/drive_scan.h"

#include <cstdint>

#include "settings/interface_text.h"

namespace {

constexpr int kFirstFloppyDrive = 1;
constexpr int kFirstHardDrive = 3;
constexpr int kLastDrive = 26;

// Column 0 holds the name, columns 3 to 5 total, used and free.
enum Column { kFileSystemColumn = 1, kDriveColumn = 2, kTotalColumn = 3 };

std::string RootPath(int driveNumber) {
  return {static_cast<char>('A' + driveNumber - 1), ':', '\\'};
}

std::string NameText(DriveQueries& drives, const std::string& root, const std::string& label) {
  if (!label.empty()) return label;
  std::string unc;
  if (drives.DrivePathToUnc(root, unc)) return CutShareName(unc);
  return label;
}

std::string DriveText(DriveQueries& drives, const std::string& root, bool uncNames) {
  std::string unc;
  if (uncNames && drives.DrivePathToUnc(root, unc)) return unc;
  return drives.DriveName(root);
}

}  // namespace

std::string CutShareName(const std::string& uncRoot) {
  if (uncRoot.size() < 2) return {};
  const std::string afterSlashes = uncRoot.substr(2);
  const std::size_t backslash = afterSlashes.find('\\');
  const std::size_t start = backslash == std::string::npos ? 0 : backslash + 1;
  const std::size_t end = afterSlashes.empty() ? 0 : afterSlashes.size() - 1;
  if (end <= start) return {};
  return afterSlashes.substr(start, end - start);
}

void RunDriveScan(DriveQueries& drives, ScanHost& host, const AppSettings& settings,
                  UsageTotals& totals) {
  host.ShowStatus(LookupText(InterfaceText::StatusWorking, settings.english));
  host.SaveColumnWidths();
  const std::string startDirectory = drives.CurrentDirectory();
  host.DeleteAllRows();

  int row = 0;
  std::int64_t sums[3] = {0, 0, 0};
  const int firstDrive = settings.floppies == 1 ? kFirstFloppyDrive : kFirstHardDrive;
  for (int driveNumber = firstDrive; driveNumber <= kLastDrive; ++driveNumber) {
    if (!drives.ChangeDrive(driveNumber)) continue;
    const std::string root = RootPath(driveNumber);
    DriveImage image = DriveImageForType(drives.CurrentDriveType());

    ClusterCounts counts;
    const bool haveCounts = drives.FreeSpace(root, counts);
    if (!haveCounts) image = DriveImage::Unrecognised;

    std::string label;
    std::string fileSystem;
    if (!drives.VolumeInformation(root, label, fileSystem)) host.ShowMessage("ERROR");

    host.InsertRow(row, NameText(drives, root, label), image);
    host.SetCell(row, kFileSystemColumn, fileSystem);
    host.SetCell(row, kDriveColumn, DriveText(drives, root, settings.uncNames == 1));
    // Without counts the figure cells stay empty: no figure belongs to this drive.
    if (haveCounts) {
      const DriveFigures figures = ComputeDriveFigures(counts);
      const SizeFigure* columns[3] = {&figures.total, &figures.used, &figures.free};
      for (int i = 0; i < 3; ++i) {
        host.SetCell(row, kTotalColumn + i, FigureText(*columns[i]));
        sums[i] += FigureForSum(*columns[i]);
      }
    }
    ++row;
  }
  drives.RestoreCurrentDirectory(startDirectory);

  totals.totalMB = sums[0];
  totals.usedMB = sums[1];
  host.InsertRow(row, " ", DriveImage::Sum);
  host.SetCell(row, kFileSystemColumn, " ");
  for (int i = 0; i < 3; ++i) host.SetCell(row, kTotalColumn + i, std::to_string(sums[i]));

  host.RepaintWindow();
  host.ShowStatus(LookupText(InterfaceText::StatusDone, settings.english));
}
