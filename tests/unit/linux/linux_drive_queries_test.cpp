/*
 * Turns made-up statvfs results and mount tables from fixture files into drives and checks what
 * the scan shows of them. The first cases call the conversions for cluster counts and network
 * sources directly. The LinuxScan cases build a LinuxDriveQueries on a fixture's table, with stubs
 * for label, removability and statvfs; most then pass it to RunDriveScan and compare the rows left
 * in `host`. Settings, options and `refused` are set before the queries are built and the scan is
 * run.
 */
#include "platform/linux/linux_drive_queries.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "fakes/fake_scan_host.h"
#include "survey/drive_scan.h"

namespace {

using testing::ElementsAre;

std::string Fixture(const std::string& name) {
  return std::string(VOLARIK_FIXTURES) + "/" + name + ".mountinfo";
}

// Like a real file system, this one keeps back blocks for root: free is more
// than what a user may take.
struct statvfs Space(unsigned long fragment, std::uint64_t blocks, std::uint64_t available) {
  struct statvfs info {};
  info.f_frsize = fragment;
  info.f_bsize = fragment;
  info.f_blocks = blocks;
  info.f_bavail = available;
  // With 25600 blocks and 6400 available this gives 6400 + 1280 = 7680 free, or 30 MB where a user
  // may take 25. Code that read f_bfree instead of f_bavail would therefore miss the expected
  // figures. The minimum keeps free from exceeding the total.
  info.f_bfree = std::min(blocks, available + blocks / 20);
  return info;
}

TEST(CountsOfFileSystem, AreFragmentsOfOneByteSectors) {
  const ClusterCounts counts = CountsOfFileSystem(Space(4096, 1000, 250));
  EXPECT_EQ(counts.sectorsPerCluster, 4096u);
  EXPECT_EQ(counts.bytesPerSector, 1u);
  EXPECT_EQ(counts.totalClusters, 1000u);
  EXPECT_EQ(counts.freeClusters, 250u);
  // 1000 clusters of 4096 sectors of one byte are 4,096,000 bytes, and divided by 1024 that is
  // 4000.
  EXPECT_EQ(TableKilobytes(counts.totalClusters, counts.sectorsPerCluster, counts.bytesPerSector),
            4000u);
}

TEST(CountsOfFileSystem, FitHugeFileSystemsInto32BitsWithoutLosingSize) {
  // 16 PiB of 4 KiB fragments: 2^42 of them.
  const ClusterCounts counts =
      CountsOfFileSystem(Space(4096, std::uint64_t{1} << 42, std::uint64_t{1} << 40));
  // 2^42 clusters do not fit into 32 bits, so the count has to shrink while the cluster grows by
  // as much. The products show that nothing is lost: 2^42 fragments of 4 KB are 2^44 KB, and the
  // 2^40 available ones are 2^42 KB.
  EXPECT_LE(counts.totalClusters, 0xFFFFFFFFu);
  EXPECT_EQ(TableKilobytes(counts.totalClusters, counts.sectorsPerCluster, counts.bytesPerSector),
            std::uint64_t{1} << 44);
  EXPECT_EQ(TableKilobytes(counts.freeClusters, counts.sectorsPerCluster, counts.bytesPerSector),
            std::uint64_t{1} << 42);
}

// Both spellings, host:path and //host/share, end in exactly one backslash, whether or not the
// source had a slash at its end. A source without a host before the colon gives no name, as a
// plain device path does.
TEST(UncOfSource, GivesTheUncRootOfANetworkSource) {
  EXPECT_EQ(UncOfSource("fileserver:/export/home"), "\\\\fileserver\\export\\home\\");
  EXPECT_EQ(UncOfSource("//nas/music"), "\\\\nas\\music\\");
  EXPECT_EQ(UncOfSource("//nas/music/"), "\\\\nas\\music\\");
  EXPECT_EQ(UncOfSource("server:/"), "\\\\server\\");
  EXPECT_EQ(UncOfSource("/dev/sda1"), std::nullopt);
  EXPECT_EQ(UncOfSource(":/x"), std::nullopt);
}

class LinuxScan : public testing::Test {
 protected:
  LinuxDriveQueries::Options DesktopOptions() {
    LinuxDriveQueries::Options options;
    options.mountTable = Fixture("desktop");
    options.facts.label = [](const std::string& device) {
      return device == "/dev/sdb1" ? std::string("USB STICK") : std::string();
    };
    options.facts.removable = [](const std::string& device) { return device == "/dev/sdb1"; };
    // Captures the fixture, so `refused` is read at the time of each call and not when the options
    // are made.
    options.statvfs = [this](const char* path, struct statvfs* info) {
      *info = Space(4096, 25600, 6400);  // 100 MB, 25 free
      return std::string(path) == refused ? -1 : 0;
    };
    return options;
  }

  // The mount point whose statvfs stub returns -1; as long as it names no mount in the table,
  // every call succeeds.
  std::string refused;
  FakeScanHost host;
  AppSettings settings;
  UsageTotals totals;
};

TEST_F(LinuxScan, ShowsMountPointsTypesAndFigures) {
  LinuxDriveQueries drives(DesktopOptions());
  RunDriveScan(drives, host, settings, totals);
  std::vector<std::string> driveTexts;
  std::vector<DriveImage> pictures;
  for (const auto& row : host.rows) {
    driveTexts.push_back(row.cells[2]);
    pictures.push_back(row.image);
  }
  EXPECT_THAT(driveTexts, ElementsAre("/", "/boot/efi", "/media/anna/USB STICK", "/home/anna/nfs",
                                      "/mnt/share", "/tmp", "/media/cdrom", ""));
  EXPECT_THAT(pictures, ElementsAre(DriveImage::Fixed, DriveImage::Fixed, DriveImage::Removable,
                                    DriveImage::Network, DriveImage::Network, DriveImage::RamDisk,
                                    DriveImage::CdRom, DriveImage::Sum));
  EXPECT_EQ(host.rows[2].cells[0], "USB STICK");
  EXPECT_EQ(host.rows[2].cells[1], "vfat");
  EXPECT_EQ(host.rows[3].cells[0], "export\\home");  // the share of a network drive without label
  EXPECT_EQ(host.rows[0].cells[3], "100");
  EXPECT_EQ(host.rows[0].cells[4], "75");
  EXPECT_EQ(host.rows[0].cells[5], "25");
  // The last row is the sum: seven drives of 100 each.
  EXPECT_EQ(host.rows.back().cells[3], "700");
}

TEST_F(LinuxScan, UncNamesShowNetworkSourcesAndFloppiesTheFloppy) {
  settings.uncNames = 1;
  settings.floppies = 1;
  LinuxDriveQueries drives(DesktopOptions());
  RunDriveScan(drives, host, settings, totals);
  // The floppy comes first and moves each other drive down by one: seven drives, the floppy and
  // the sum make nine rows. An ASSERT, since the lines below index into them.
  ASSERT_EQ(host.rows.size(), 9u);
  EXPECT_EQ(host.rows[0].cells[2], "/media/floppy");
  EXPECT_EQ(host.rows[0].image, DriveImage::Removable);
  EXPECT_EQ(host.rows[1].cells[2], "/");
  EXPECT_EQ(host.rows[4].cells[2], "\\\\fileserver\\export\\home\\");
  EXPECT_EQ(host.rows[5].cells[2], "\\\\nas\\music\\");
}

// A device path with a colon reads like host:path, and a "//" source like a
// share; on a local file system neither is a share.
TEST_F(LinuxScan, ALocalFileSystemIsNeverShownAsAShare) {
  // With UNC names on, a source mistaken for a share would show in the drive cell; the empty first
  // cell shows that it is not used in place of a label either.
  settings.uncNames = 1;
  LinuxDriveQueries::Options options = DesktopOptions();
  options.mountTable = Fixture("local-sources");
  LinuxDriveQueries drives(options);
  RunDriveScan(drives, host, settings, totals);
  ASSERT_EQ(host.rows.size(), 4u);
  EXPECT_EQ(host.rows[1].cells[0], "");
  EXPECT_EQ(host.rows[1].cells[2], "/media/usb");
  EXPECT_EQ(host.rows[1].image, DriveImage::Fixed);
  EXPECT_EQ(host.rows[2].cells[0], "");
  EXPECT_EQ(host.rows[2].cells[2], "/srv/pool");
}

TEST_F(LinuxScan, AnUnreadableMountIsAFailedFreeSpaceQuery) {
  refused = "/boot/efi";
  LinuxDriveQueries drives(DesktopOptions());
  RunDriveScan(drives, host, settings, totals);
  EXPECT_EQ(host.rows[1].cells[2], "/boot/efi");
  EXPECT_EQ(host.rows[1].image, DriveImage::Unrecognised);
  EXPECT_EQ(host.rows[1].cells[3], "");
  // The failed mount keeps its row but adds nothing: six drives of 100 remain in the sum.
  EXPECT_EQ(host.rows.back().cells[3], "600");
}

TEST_F(LinuxScan, AMountWithoutBlocksIsNoDrive) {
  LinuxDriveQueries::Options options = DesktopOptions();
  // Only /tmp has no blocks. The others have blocks but none available, so a full file system
  // still counts as a drive.
  options.statvfs = [](const char* path, struct statvfs* info) {
    *info = Space(4096, std::string(path) == "/tmp" ? 0 : 100, 0);
    return 0;
  };
  LinuxDriveQueries drives(options);
  ASSERT_NE(drives.DriveOfLetter('H'), nullptr);
  EXPECT_EQ(drives.DriveOfLetter('H')->mount.target, "/media/cdrom");
}

TEST_F(LinuxScan, AMountThatDoesNotAnswerCountsAsFailedAndTheScanGoesOn) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  LinuxDriveQueries::Options options = DesktopOptions();
  options.timeout = std::chrono::milliseconds(100);
  // The lambda holds its own copy of the shared future, so a call still waiting does not depend on
  // the test's local variable.
  options.statvfs = [released](const char* path, struct statvfs* info) {
    if (std::string(path) == "/home/anna/nfs") released.wait();  // a dead server
    *info = Space(4096, 25600, 6400);
    return 0;
  };
  LinuxDriveQueries drives(options);
  RunDriveScan(drives, host, settings, totals);
  // Lets the held call return before the first ASSERT, which on failure would leave the test and
  // destroy `drives` with the call still waiting.
  release.set_value();
  ASSERT_EQ(host.rows.size(), 8u);
  EXPECT_EQ(host.rows[3].cells[2], "/home/anna/nfs");
  EXPECT_EQ(host.rows[3].image, DriveImage::Unrecognised);
  EXPECT_EQ(host.rows[3].cells[3], "");
  // The mount after the silent one still has its figures.
  EXPECT_EQ(host.rows[4].cells[3], "100");
}

}  // namespace
