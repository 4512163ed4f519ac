/*
 * Runs RunDriveScan against fake drives and a fake window, then compares the table, the log of
 * window calls and the totals it leaves. A test fills the drive map and the settings first, calls
 * Scan, and only then reads the fakes. Drives come out in letter order with the sum row last, so a
 * row's index is the drive's place among those shown, not its letter. Tests that need other
 * answers or a finer record derive from the fakes and call RunDriveScan themselves. The cutting of
 * a share name out of a UNC root is checked on its own at the end.
 */
#include "survey/drive_scan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "fakes/fake_drive_queries.h"
#include "fakes/fake_scan_host.h"

namespace {

using testing::ElementsAre;
using Cells = std::array<std::string, 6>;

// 8 sectors of 512 bytes a cluster: 4 KB a cluster, 256 clusters a megabyte.
constexpr ClusterCounts Megabytes(std::uint32_t total, std::uint32_t free) {
  // A cluster is 8 × 512 = 4096 bytes, so Megabytes(2000, 500) gives 512000 clusters with 128000
  // free. ClusterCounts takes the free count before the total, the reverse of the parameters here.
  return {8, 512, free * 256, total * 256};
}

// GoogleTest builds a new fixture for each test, so nothing carries over from one test to the
// next; within a test the rows, log and totals stay between scans.
class DriveScan : public testing::Test {
 protected:
  void Scan() { RunDriveScan(drives, host, settings, totals); }

  // Leaves the pictures out so that a whole table compares with plain lists of six texts; Pictures
  // gives the other half in the same row order.
  std::vector<Cells> Table() const {
    std::vector<Cells> cells;
    for (const auto& row : host.rows) cells.push_back(row.cells);
    return cells;
  }
  std::vector<DriveImage> Pictures() const {
    std::vector<DriveImage> pictures;
    for (const auto& row : host.rows) pictures.push_back(row.image);
    return pictures;
  }

  FakeDriveQueries drives;
  FakeScanHost host;
  // Untouched settings mean German texts, no floppy letters and drive letters instead of UNC
  // roots, so a test sets only what differs from that.
  AppSettings settings;
  UsageTotals totals;
};

// The drives are entered out of order and with gaps between their letters, yet fill rows 0 to 2.
// The RAM disk has 512 clusters of 1 KB, 100 of them free: 512 / 1024 = 0,500, 412 / 1024 = 0,402
// and 100 / 1024 = 0,097, cut and not rounded. It adds nothing to the sums, which are 2000 + 650 =
// 2650 and 1500 + 650 = 2150.
TEST_F(DriveScan, ListsAcceptedDrivesInLetterOrderWithoutGapsThenTheSumRow) {
  drives.drives['G'] = {kDriveCdRom, Megabytes(650, 0), "DISC", "CDFS"};
  drives.drives['C'] = {kDriveFixed, Megabytes(2000, 500), "SYSTEM", "NTFS"};
  drives.drives['E'] = {kDriveRamDisk, ClusterCounts{1024, 1, 100, 512}, "RAM", "FAT"};

  Scan();

  EXPECT_THAT(Table(), ElementsAre(Cells{"SYSTEM", "NTFS", "C:", "2000", "1500", "500"},
                                   Cells{"RAM", "FAT", "E:", "0,500", "0,402", "0,097"},
                                   Cells{"DISC", "CDFS", "G:", "650", "650", "0"},
                                   Cells{" ", " ", "", "2650", "2150", "500"}));
  EXPECT_THAT(Pictures(), ElementsAre(DriveImage::Fixed, DriveImage::RamDisk, DriveImage::CdRom,
                                      DriveImage::Sum));
  EXPECT_EQ(totals.totalMB, 2650);
  EXPECT_EQ(totals.usedMB, 2150);
}

// Every column of the table is filled by the scan: a column added to the
// table shows its cells without a change to the scan.
TEST_F(DriveScan, FillsEveryColumnOfADriveThatAnswersAndSumsEveryFigureColumn) {
  // One drive alone makes each sum equal to that drive's own figure, so the two rows can be
  // compared cell by cell without working out any number.
  drives.drives['C'] = {kDriveFixed, Megabytes(2000, 500), "SYSTEM", "NTFS"};
  Scan();
  ASSERT_EQ(host.rows.size(), 2u);
  for (int column = 0; column < kColumnCount; ++column) {
    EXPECT_NE(host.rows[0].cells[column], "") << "column " << column;
    // The columns that hold no figure are blank in the sum row and would not match the drive's
    // texts.
    if (IsFigure(kColumns[column].fill)) {
      EXPECT_EQ(host.rows[1].cells[column], host.rows[0].cells[column]) << "column " << column;
    }
  }
}

// Widths are saved before the rows are deleted, and the closing status comes after the repaint.
// The fake window does not log the filling of rows, so the list holds just these steps.
TEST_F(DriveScan, TalksToTheWindowInOrder) {
  drives.drives['C'] = {};
  Scan();
  EXPECT_THAT(host.log, ElementsAre("status in Arbeit", "save widths", "delete rows", "repaint",
                                    "status ok"));

  // The fake window only appends to its log, so the first scan's entries must go before the second
  // is compared.
  host.log.clear();
  settings.language = Language::English;
  Scan();
  EXPECT_THAT(host.log,
              ElementsAre("status working", "save widths", "delete rows", "repaint", "status ok"));
}

// The last two types, 7 and 0xFFFFFFFF, lie outside the named ones and must fall back to the
// unrecognised picture. Each drive keeps the fake's default cluster counts, because a failed space
// query would change the picture whatever the type.
TEST_F(DriveScan, PicturesFollowTheDriveType) {
  const std::pair<std::uint32_t, DriveImage> cases[] = {
      {kDriveUnknown, DriveImage::Unrecognised}, {kDriveNoRootDir, DriveImage::NoRootDir},
      {kDriveRemovable, DriveImage::Removable},  {kDriveFixed, DriveImage::Fixed},
      {kDriveRemote, DriveImage::Network},       {kDriveCdRom, DriveImage::CdRom},
      {kDriveRamDisk, DriveImage::RamDisk},      {7, DriveImage::Unrecognised},
      {0xFFFFFFFF, DriveImage::Unrecognised},
  };
  char letter = 'C';
  // Nine cases take the letters C to K in turn, so row i belongs to case i and the sum row makes
  // ten.
  for (const auto& [type, picture] : cases) drives.drives[letter++] = {type};
  Scan();
  ASSERT_EQ(host.rows.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(host.rows[i].image, cases[i].second) << "type " << cases[i].first;
  }
}

// Drive A exists here, so its absence comes from the setting and not from a failed opening. The 24
// letters tried are C to Z, whether or not a drive is there.
TEST_F(DriveScan, LeavesFloppyLettersAloneWhenFloppiesAreOff) {
  drives.drives['A'] = {kDriveRemovable};
  drives.drives['C'] = {};
  Scan();
  EXPECT_EQ(drives.LettersOpened().front(), 'C');
  EXPECT_EQ(drives.LettersOpened().size(), 24u);
  EXPECT_THAT(drives.queries, testing::Not(testing::Contains(testing::EndsWith("A:\\"))));
}

// A has no drive and B has one: A is tried first, yet gives neither a row nor a message. The three
// rows are B, C and the sum.
TEST_F(DriveScan, SkipsEmptyFloppyDrivesSilentlyWhenFloppiesAreOn) {
  settings.floppies = 1;
  drives.drives['B'] = {kDriveRemovable, Megabytes(1, 1), "DISK", "FAT"};
  drives.drives['C'] = {};
  Scan();
  EXPECT_THAT(drives.LettersOpened(), testing::IsSupersetOf({'A', 'B', 'C'}));
  EXPECT_EQ(drives.LettersOpened().front(), 'A');
  ASSERT_EQ(host.rows.size(), 3u);
  EXPECT_EQ(host.rows[0].cells[2], "B:");
  EXPECT_EQ(host.rows[1].cells[2], "C:");
  EXPECT_THAT(host.log, testing::Not(testing::Contains(testing::StartsWith("message"))));
}

// The values 2 and -1 are not zero but still count as off. A is therefore not opened although it
// has a drive, and Z shows its letter although it has a UNC root.
TEST_F(DriveScan, FlagsCountOnlyWhenExactlyOne) {
  settings.floppies = 2;
  settings.uncNames = -1;
  drives.drives['A'] = {kDriveRemovable};
  drives.drives['Z'] = {kDriveRemote, Megabytes(10, 5), "", "NFS", "\\\\server\\share\\"};
  Scan();
  EXPECT_EQ(drives.LettersOpened().front(), 'C');
  EXPECT_EQ(host.rows[0].cells[2], "Z:");
  EXPECT_EQ(host.log.front(), "status in Arbeit");
}

// The sum row is written even when no drive was found, with zeros in its figures where a drive
// without an answer would have empty cells.
TEST_F(DriveScan, WithNoDriveLeavesOnlyAnEmptySumRow) {
  Scan();
  EXPECT_THAT(Table(), ElementsAre(Cells{" ", " ", "", "0", "0", "0"}));
  EXPECT_THAT(Pictures(), ElementsAre(DriveImage::Sum));
  EXPECT_EQ(totals.totalMB, 0);
  EXPECT_EQ(totals.usedMB, 0);
}

// Drives as a system without letters may list them: some of them with the
// space of another one's file system (union mounts over layers on it).
class DrivesWithSharedSpace : public FakeDriveQueries {
 public:
  std::map<char, char> spaceOf;  // by letter, the letter of its space's drive

  std::vector<ListedDrive> ListDrives(int firstDrive) override {
    std::vector<ListedDrive> listed = FakeDriveQueries::ListDrives(firstDrive);
    for (ListedDrive& drive : listed) {
      // A drive that the map does not name keeps the listing it got from the base class, and so
      // counts as having its own space.
      if (const auto of = spaceOf.find(drive.root.at(0)); of != spaceOf.end()) {
        // RootPath takes a drive number that starts at 1 for A, so the letter C becomes 3.
        drive.spaceOf = RootPath(of->second - 'A' + 1);
      }
    }
    return listed;
  }
};

// A drive whose space another listed drive's file system holds is left out,
// rows and sums alike; one whose space's drive is not listed keeps its row,
// so that the space is counted once and never lost.
TEST(DriveScanSharedSpace, ADriveWhoseSpaceAnotherListedOneHoldsIsLeftOut) {
  // Each drive has 10 MB, so the sum shows how many were counted. Links are followed through
  // drives that are left out themselves: with E on D and D on C, only C stays. If C is not listed,
  // D stays and E goes, which gives "D 10". A drive that names itself is kept.
  struct Case {
    const char* name;
    std::string letters;           // listed, each of 10 MB
    std::map<char, char> spaceOf;  // by letter
    std::string shown;             // the drive column's letters, then the sum
  };
  const Case cases[] = {
      {"none shares", "CDE", {}, "CDE 30"},
      {"on a listed drive", "CDE", {{'D', 'C'}}, "CE 20"},
      {"on a drive not listed", "CE", {{'E', 'D'}}, "CE 20"},
      {"two on one drive", "CDE", {{'D', 'C'}, {'E', 'C'}}, "C 10"},
      {"on one that is on a listed one", "CDE", {{'E', 'D'}, {'D', 'C'}}, "C 10"},
      {"on one whose drive is not listed", "DE", {{'E', 'D'}, {'D', 'C'}}, "D 10"},
      {"on itself", "CD", {{'D', 'D'}}, "CD 20"},
  };
  for (const Case& c : cases) {
    DrivesWithSharedSpace drives;
    for (const char letter : c.letters) drives.drives[letter] = {kDriveFixed, Megabytes(10, 5)};
    drives.spaceOf = c.spaceOf;
    FakeScanHost host;
    UsageTotals totals;
    RunDriveScan(drives, host, AppSettings{}, totals);
    std::string shown;
    // Stops before the sum row, which has no drive letter. Adding to the row instead of
    // subtracting from the size keeps the unsigned arithmetic from wrapping when there are no
    // rows.
    for (std::size_t row = 0; row + 1 < host.rows.size(); ++row) {
      shown += host.rows[row].cells[2].substr(0, 1);
    }
    shown += " " + host.rows.back().cells[3];
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(totals.totalMB, std::stoll(host.rows.back().cells[3])) << c.name;
  }
}

// D stays below one megabyte in every figure and adds 0, so the sums are those of C alone. The
// totals handed back follow the same rule as the row.
TEST_F(DriveScan, SumRowCountsWholeMegabytesOnly) {
  drives.drives['C'] = {kDriveFixed, Megabytes(3000, 1000), "C", "NTFS"};
  // 512 KB total, 100 KB free: all three figures in thousandths.
  drives.drives['D'] = {kDriveRemovable, ClusterCounts{1024, 1, 100, 512}, "USB", "FAT"};
  Scan();
  EXPECT_EQ(host.rows.back().cells, (Cells{" ", " ", "", "3000", "2000", "1000"}));
  EXPECT_EQ(totals.totalMB, 3000);
  EXPECT_EQ(totals.usedMB, 2000);
}

TEST_F(DriveScan, SumsBeyond32BitsStayExact) {
  // Each drive holds 2 PiB: 2^31 megabytes, one past the largest 32-bit signed number.
  for (char letter : {'C', 'D', 'E'}) {
    // One cluster is 2048 × 512 bytes, exactly 1 MB, so the cluster count is also the number of
    // megabytes. Three drives give 3 × 2147483648 = 6442450944, which no longer fits 32 bits even
    // without a sign.
    drives.drives[letter] = {kDriveFixed, ClusterCounts{2048, 512, 0, 2147483648}, "BIG", "NTFS"};
  }
  Scan();
  EXPECT_EQ(host.rows.front().cells[3], "2147483648");
  EXPECT_EQ(host.rows.back().cells[3], "6442450944");
  EXPECT_EQ(totals.totalMB, 6442450944);
  EXPECT_EQ(totals.usedMB, 6442450944);
}

// A failed space query does not end the work on a drive: its name and format are still shown, and
// only the figures stay empty. The picture changes for a fixed and a network drive alike, and the
// sums hold D alone.
TEST_F(DriveScan, FailedFreeSpaceQueryGivesPictureFiveAndNoFigures) {
  drives.drives['C'] = {kDriveFixed, std::nullopt, "FIRST", "NTFS"};
  drives.drives['D'] = {kDriveFixed, Megabytes(100, 40), "GOOD", "NTFS"};
  drives.drives['E'] = {kDriveRemote, std::nullopt, "LATER", "NFS"};
  Scan();
  EXPECT_THAT(Table(), ElementsAre(Cells{"FIRST", "NTFS", "C:", "", "", ""},
                                   Cells{"GOOD", "NTFS", "D:", "100", "60", "40"},
                                   Cells{"LATER", "NFS", "E:", "", "", ""},
                                   Cells{" ", " ", "", "100", "60", "40"}));
  EXPECT_THAT(Pictures(), ElementsAre(DriveImage::Unrecognised, DriveImage::Fixed,
                                      DriveImage::Unrecognised, DriveImage::Sum));
  EXPECT_EQ(totals.totalMB, 100);
}

// A missing label makes the whole volume query fail, so the format "ignored" must not show either.
// The figures do not depend on that query: 100 + 200 + 300 = 600. D stands between the two
// failures to show that neither one's empty texts spill over into its row.
TEST_F(DriveScan, FailedVolumeQueryReportsErrorOncePerDriveAndShowsEmptyTexts) {
  drives.drives['C'] = {kDriveFixed, Megabytes(100, 40), std::nullopt, "ignored"};
  drives.drives['D'] = {kDriveFixed, Megabytes(200, 50), "DATA", "NTFS"};
  drives.drives['E'] = {kDriveFixed, Megabytes(300, 60), std::nullopt, "ignored"};
  Scan();
  EXPECT_THAT(Table(), ElementsAre(Cells{"", "", "C:", "100", "60", "40"},
                                   Cells{"DATA", "NTFS", "D:", "200", "150", "50"},
                                   Cells{"", "", "E:", "300", "240", "60"},
                                   Cells{" ", " ", "", "600", "450", "150"}));
  EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "message ERROR"), 2);
}

// The share stands in only for an empty label, and only on a network drive: C stays blank and P
// keeps its own label. The drive column still shows the letter, since the UNC switch is off.
TEST_F(DriveScan, NetworkDriveWithoutLabelShowsItsShareName) {
  drives.drives['C'] = {kDriveFixed, Megabytes(10, 5), "", "NTFS"};
  drives.drives['N'] = {kDriveRemote, Megabytes(10, 5), "", "NFS", "\\\\fileserver\\projects\\"};
  drives.drives['P'] = {kDriveRemote, Megabytes(10, 5), "LABELLED", "NFS", "\\\\fs\\home\\"};
  Scan();
  EXPECT_EQ(host.rows[0].cells[0], "");
  EXPECT_EQ(host.rows[1].cells[0], "projects");
  EXPECT_EQ(host.rows[2].cells[0], "LABELLED");
  EXPECT_EQ(host.rows[1].cells[2], "N:");
}

// The switch changes the drive column alone; the name column takes the share with or without it.
TEST_F(DriveScan, UncSwitchShowsTheUncRootForNetworkDrivesOnly) {
  settings.uncNames = 1;
  drives.drives['C'] = {kDriveFixed, Megabytes(10, 5), "", "NTFS"};
  drives.drives['N'] = {kDriveRemote, Megabytes(10, 5), "", "NFS", "\\\\fileserver\\projects\\"};
  Scan();
  EXPECT_EQ(host.rows[0].cells[2], "C:");
  EXPECT_EQ(host.rows[1].cells[2], "\\\\fileserver\\projects\\");
  EXPECT_EQ(host.rows[1].cells[0], "projects");
}

// Percent signs would be read as placeholders if a text were ever used as a format string, and the
// lengths of 200 and 100 would show any cutting to a fixed size. The share name taken from the UNC
// root is held to the same rule.
TEST_F(DriveScan, ShowsTextsFromTheSystemAsTheyAre) {
  const std::string longLabel(200, 'L');
  drives.drives['C'] = {kDriveFixed, Megabytes(10, 5), "%s%n%d", "%x%%"};
  drives.drives['D'] = {kDriveFixed, Megabytes(10, 5), longLabel, std::string(100, 'F')};
  drives.drives['N'] = {kDriveRemote, Megabytes(10, 5), "", "NFS", "\\\\%s\\%n\\"};
  Scan();
  EXPECT_EQ(host.rows[0].cells[0], "%s%n%d");
  EXPECT_EQ(host.rows[0].cells[1], "%x%%");
  EXPECT_EQ(host.rows[1].cells[0], longLabel);
  EXPECT_EQ(host.rows[1].cells[1], std::string(100, 'F'));
  EXPECT_EQ(host.rows[2].cells[0], "%n");
}

// The second scan meets the rows of the first; without the deletion there would be six instead of
// three.
TEST_F(DriveScan, SecondScanReplacesTheTable) {
  drives.drives['C'] = {kDriveFixed, Megabytes(10, 5), "C", "NTFS"};
  drives.drives['D'] = {kDriveFixed, Megabytes(20, 5), "D", "NTFS"};
  Scan();
  const auto first = Table();
  Scan();
  EXPECT_EQ(Table(), first);
  EXPECT_EQ(host.rows.size(), 3u);
}

// N needs its UNC root twice, for the missing label and for the drive column, but the system is
// asked once. C has no label either and is not asked, being a local drive.
TEST_F(DriveScan, AsksEachDriveEachThingOnceInTheTablesOrder) {
  drives.drives['C'] = {kDriveFixed, Megabytes(10, 5), "", "NTFS"};
  drives.drives['N'] = {kDriveRemote, Megabytes(10, 5), "", "NFS", "\\\\fs\\home\\"};
  settings.uncNames = 1;
  Scan();
  std::vector<std::string> asked;
  for (const std::string& query : drives.queries) {
    // Searching from position 0 backwards can match only at the start, so this drops the openings
    // tried for each letter and keeps the other queries.
    if (query.rfind("RootOpens", 0) != 0) asked.push_back(query);
  }
  EXPECT_THAT(asked, ElementsAre("DriveType C:\\", "FreeSpace C:\\", "VolumeInformation C:\\",
                                 "DriveType N:\\", "FreeSpace N:\\", "VolumeInformation N:\\",
                                 "DrivePathToUnc N:\\"));
}

// All a scan shows of its drives is asked before its first row, so that a
// system can let go of what it kept for the asking (the report's mount
// table) before the rows take their room.
TEST(DriveScanAsking, EveryNameComesBeforeTheFirstRowAndTheEndOfTheAskingBetween) {
  // Both fakes write into this one list, because two separate logs could not show whether a name
  // was asked before or after a row was inserted.
  std::vector<std::string> order;
  struct Drives : FakeDriveQueries {
    std::vector<std::string>* order;
    std::string DriveName(std::string root) override {
      order->push_back("name " + root);
      return FakeDriveQueries::DriveName(std::move(root));
    }
    void ScanAsked() override { order->push_back("asked"); }
  } drives;
  // The pointers have no value until they are set here and below, so both must be set before the
  // scan runs.
  drives.order = &order;
  struct Host : FakeScanHost {
    std::vector<std::string>* order;
    void InsertRow(int row, const std::string& name, DriveImage image) override {
      order->push_back("row " + std::to_string(row));
      // The base class still stores the row, which the checks on the drive column at the end rely
      // on.
      FakeScanHost::InsertRow(row, name, image);
    }
  } host;
  host.order = &order;
  drives.drives['C'] = {kDriveFixed, Megabytes(10, 5), "", "NTFS"};
  drives.drives['D'] = {kDriveFixed, Megabytes(20, 5), "", "NTFS"};
  UsageTotals totals;
  RunDriveScan(drives, host, AppSettings{}, totals);
  EXPECT_THAT(order, ElementsAre("name C:\\", "name D:\\", "asked", "row 0", "row 1", "row 2"));
  ASSERT_EQ(host.rows.size(), 3u);
  EXPECT_EQ(host.rows[0].cells[2], "C:");
  EXPECT_EQ(host.rows[1].cells[2], "D:");
}

TEST_F(DriveScan, ALocalDriveIsNeverAskedForAShare) {
  // A local drive that the system would give a share (a device path with a
  // colon reads like host:path) keeps its own name and drive text.
  settings.uncNames = 1;
  // An empty label and the UNC switch are the two reasons to ask for a share, and both hold here,
  // so only the drive type keeps the query from being made.
  drives.drives['C'] = {kDriveFixed, Megabytes(10, 5), "", "ext4", "\\\\usb-Disk-0\\0-part1\\"};
  drives.drives['D'] = {kDriveRemovable, Megabytes(10, 5), "", "vfat", "\\\\nas\\music\\"};
  Scan();
  EXPECT_EQ(host.rows[0].cells[0], "");
  EXPECT_EQ(host.rows[0].cells[2], "C:");
  EXPECT_EQ(host.rows[1].cells[0], "");
  EXPECT_EQ(host.rows[1].cells[2], "D:");
  EXPECT_THAT(drives.queries,
              testing::Not(testing::Contains(testing::StartsWith("DrivePathToUnc"))));
}

// The server and the closing backslash are dropped, while backslashes inside the rest stay, as in
// share\sub. A root with no share after the server, a plain drive root and texts of two, one or no
// characters give an empty name.
TEST(CutShareName, TakesTheShareOutOfAUncRoot) {
  const std::pair<const char*, const char*> cases[] = {
      {"\\\\server\\share\\", "share"},
      {"\\\\server\\share\\sub\\", "share\\sub"},
      {"\\\\server\\", ""},
      {"\\\\server", "serve"},
      {"C:\\", ""},
      {"\\\\s\\\\", ""},
      {"\\\\", ""},
      {"\\", ""},
      {"", ""},
  };
  for (const auto& [unc, share] : cases) EXPECT_EQ(CutShareName(unc), share) << unc;
}

}  // namespace
