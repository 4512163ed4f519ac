#include "survey/drive_scan.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "texts/interface_text.h"

namespace {

// Without the drives whose space another listed drive's file system holds:
// decided on what is listed, so that a drive left out of the list (by a
// selection of types) takes none along. Only a drive over another one's
// layer (a union mount) looks for that one, through the list itself: a hash
// table of the roots would put its code, a fifteenth of the program, into
// the Windows program, whose drives never hold each other's space.
std::vector<ListedDrive> WithoutRepeatedSpace(std::vector<ListedDrive> drives) {
  const auto listed = [&drives](const std::string& root) {
    return std::any_of(drives.begin(), drives.end(),
                       [&root](const ListedDrive& drive) { return drive.root == root; });
  };
  // Decided for every drive before any is moved.
  std::vector<char> repeated(drives.size());
  for (std::size_t i = 0; i < drives.size(); ++i) {
    const ListedDrive& drive = drives[i];
    repeated[i] = !drive.spaceOf.empty() && drive.spaceOf != drive.root && listed(drive.spaceOf);
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < drives.size(); ++i) {
    if (repeated[i]) continue;
    if (kept != i) drives[kept] = std::move(drives[i]);
    ++kept;
  }
  drives.resize(kept);
  return drives;
}

std::string NameText(const DriveAnswers& answers, const std::string& label) {
  if (label.empty() && answers.unc) return CutShareName(*answers.unc);
  return label;
}

// What one drive's row shows: its texts, and its figures where its size
// query answered.
struct RowSource {
  std::string name;
  const std::string& fileSystem;
  const std::string& drive;
  const DriveFigures* figures;
};

// The figure a column shows of a drive's figures; none for a text column.
const SizeFigure* FigureOf(const DriveFigures& figures, CellFill fill) {
  switch (fill) {
    case CellFill::Label:
    case CellFill::FileSystem:
    case CellFill::DriveName:
      return nullptr;
    case CellFill::Total:
      return &figures.total;
    case CellFill::Used:
      return &figures.used;
    case CellFill::Free:
      return &figures.free;
  }
  return nullptr;
}

// A drive's text in a text column; none in a figure column.
const std::string* TextOf(const RowSource& source, CellFill fill) {
  switch (fill) {
    case CellFill::Label:
      return &source.name;
    case CellFill::FileSystem:
      return &source.fileSystem;
    case CellFill::DriveName:
      return &source.drive;
    case CellFill::Total:
    case CellFill::Used:
    case CellFill::Free:
      break;
  }
  return nullptr;
}

// The sum row's text in a text column: a blank in the name and format
// columns, none in the drive column.
const char* SumRowText(CellFill fill) {
  switch (fill) {
    case CellFill::Label:
    case CellFill::FileSystem:
      return " ";
    case CellFill::DriveName:
    case CellFill::Total:
    case CellFill::Used:
    case CellFill::Free:
      break;
  }
  return nullptr;
}

static_assert(!IsFigure(kColumns[0].fill), "a row is made with its first column's text");

// The column whose sum the usage bar takes: it must be there.
constexpr int ColumnShowing(CellFill fill) {
  int column = 0;
  while (column < kColumnCount && kColumns[column].fill != fill) ++column;
  return column;
}
constexpr int kTotalColumn = ColumnShowing(CellFill::Total);
constexpr int kUsedColumn = ColumnShowing(CellFill::Used);
static_assert(kTotalColumn < kColumnCount && kUsedColumn < kColumnCount);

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
  host.SaveColumnWidthsAndWindowSize();
  host.DeleteAllRows();

  int row = 0;
  std::array<std::int64_t, kColumnCount> sums = {};
  const int firstDrive = settings.floppies == 1 ? kFirstFloppyDrive : kFirstHardDrive;
  std::vector<ListedDrive> listedDrives = WithoutRepeatedSpace(drives.ListDrives(firstDrive));
  std::vector<DriveIdentity> identities;
  identities.reserve(listedDrives.size());
  for (ListedDrive& listed : listedDrives) {
    std::string source = drives.DriveSource(listed.root);
    // The root is not asked by again: the name takes it.
    identities.push_back({drives.DriveName(std::move(listed.root)), std::move(source)});
  }
  drives.ScanAsked();
  host.ExpectRows(listedDrives.size() + 1);  // and the sum row
  for (ListedDrive& listed : listedDrives) {
    DriveAnswers& drive = listed.answers;
    DriveIdentity& identity = identities[static_cast<std::size_t>(row)];
    const DriveImage image =
        drive.counts ? DriveImageForType(drive.type) : DriveImage::Unrecognised;

    if (!drive.volume) host.ShowMessage(LookupText(InterfaceText::DriveError, settings.language));
    const VolumeTexts noVolume;
    const VolumeTexts& volume = drive.volume ? *drive.volume : noVolume;
    const DriveFigures figures = drive.counts ? ComputeDriveFigures(*drive.counts) : DriveFigures{};
    const RowSource source{NameText(drive, volume.label), volume.fileSystem,
                           settings.uncNames == 1 && drive.unc ? *drive.unc : identity.name,
                           drive.counts ? &figures : nullptr};

    host.InsertRow(row, *TextOf(source, kColumnFills[0]), image);
    for (int column = 1; column < kColumnCount; ++column) {
      const CellFill fill = kColumnFills[column];
      if (const std::string* text = TextOf(source, fill)) {
        host.SetCell(row, column, *text);
      } else if (source.figures) {
        // Without counts the figure cells stay empty: no figure belongs to this drive.
        const SizeFigure& figure = *FigureOf(*source.figures, fill);
        host.SetCell(row, column, FigureText(figure));
        sums[column] += FigureForSum(figure);
      }
    }
    // Last: the row's texts point into what is handed over.
    host.SetDriveOfRow(row, std::move(identity), std::move(drive));
    ++row;
  }

  totals.totalMB = sums[kTotalColumn];
  totals.usedMB = sums[kUsedColumn];
  host.InsertRow(row, SumRowText(kColumnFills[0]), DriveImage::Sum);
  for (int column = 1; column < kColumnCount; ++column) {
    const CellFill fill = kColumnFills[column];
    if (IsFigure(fill)) {
      host.SetCell(row, column, DecimalText(sums[column]));
    } else if (const char* text = SumRowText(fill)) {
      host.SetCell(row, column, text);
    }
  }

  host.RepaintWindow();
  host.ShowStatus(LookupText(InterfaceText::StatusDone, settings.language));
}
