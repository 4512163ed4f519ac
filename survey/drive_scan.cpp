#include "survey/drive_scan.h"

#include <cstdint>

#include "texts/interface_text.h"

namespace {

constexpr int kFirstFloppyDrive = 1;
constexpr int kFirstHardDrive = 3;

// A drive's figures fill the figure columns, which stand together in the
// order of DriveFigures.
static_assert(kFigureColumnCount == 3 &&
              kColumns[kFirstFigureColumn].figure == ColumnFigure::Total &&
              kColumns[kFirstFigureColumn + 1].figure == ColumnFigure::Used &&
              kColumns[kFirstFigureColumn + 2].figure == ColumnFigure::Free);

std::string NameText(const DriveAnswers& answers, const std::string& label) {
  if (label.empty() && answers.unc) return CutShareName(*answers.unc);
  return label;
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
  host.ShowStatus(LookupText(InterfaceText::StatusWorking, settings.language));
  host.SaveColumnWidths();
  host.DeleteAllRows();

  int row = 0;
  std::int64_t sums[kFigureColumnCount] = {};
  const int firstDrive = settings.floppies == 1 ? kFirstFloppyDrive : kFirstHardDrive;
  for (const auto& [root, drive] : drives.ListDrives(firstDrive)) {
    const DriveImage image =
        drive.counts ? DriveImageForType(drive.type) : DriveImage::Unrecognised;

    if (!drive.volume) host.ShowMessage(LookupText(InterfaceText::DriveError, settings.language));
    const VolumeTexts volume = drive.volume.value_or(VolumeTexts{});

    host.InsertRow(row, NameText(drive, volume.label), image);
    host.DriveOfRow(row, {drives.DriveName(root), drives.DriveSource(root)}, drive);
    host.SetCell(row, ColumnIndex(Column::FileSystem), volume.fileSystem);
    host.SetCell(row, ColumnIndex(Column::Drive),
                 settings.uncNames == 1 && drive.unc ? *drive.unc : drives.DriveName(root));
    // Without counts the figure cells stay empty: no figure belongs to this drive.
    if (drive.counts) {
      const DriveFigures figures = ComputeDriveFigures(*drive.counts);
      const SizeFigure* columns[kFigureColumnCount] = {&figures.total, &figures.used,
                                                       &figures.free};
      for (int i = 0; i < kFigureColumnCount; ++i) {
        host.SetCell(row, kFirstFigureColumn + i, FigureText(*columns[i]));
        sums[i] += FigureForSum(*columns[i]);
      }
    }
    ++row;
  }

  totals.totalMB = sums[0];
  totals.usedMB = sums[1];
  host.InsertRow(row, " ", DriveImage::Sum);
  host.SetCell(row, ColumnIndex(Column::FileSystem), " ");
  for (int i = 0; i < kFigureColumnCount; ++i) {
    host.SetCell(row, kFirstFigureColumn + i, std::to_string(sums[i]));
  }

  host.RepaintWindow();
  host.ShowStatus(LookupText(InterfaceText::StatusDone, settings.language));
}
