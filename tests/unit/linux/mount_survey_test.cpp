#include "platform/linux/mounts/mount_survey.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <thread>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>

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
  info.f_bfree = std::min(blocks, available + blocks / 20);
  return info;
}

// What the askers were asked, written from their own processes; the askers
// still asking are ended with the log.
class AskedLog {
 public:
  AskedLog()
      : path_(std::filesystem::temp_directory_path() /
              ("volarik-asked-" + std::to_string(::getpid()))) {
    std::filesystem::remove(path_);
  }
  ~AskedLog() {
    for (const auto& [path, pid] : Entries()) ::kill(pid, SIGKILL);
    std::filesystem::remove(path_);
  }
  void Add(const char* asked) const {
    const int file = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const std::string line = std::string(asked) + " " + std::to_string(::getpid()) + "\n";
    (void)!::write(file, line.data(), line.size());
    ::close(file);
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& [path, pid] : Entries()) lines.push_back(path);
    return lines;
  }

 private:
  // Lines of "path pid"; a path may hold spaces.
  std::vector<std::pair<std::string, pid_t>> Entries() const {
    std::vector<std::pair<std::string, pid_t>> entries;
    std::ifstream in(path_);
    for (std::string line; std::getline(in, line);) {
      const std::size_t space = line.rfind(' ');
      entries.emplace_back(line.substr(0, space), std::stoi(line.substr(space + 1)));
    }
    return entries;
  }

  std::filesystem::path path_;
};

TEST(CountsOfFileSystem, AreFragmentsOfOneByteSectors) {
  const ClusterCounts counts = CountsOfFileSystem({4096, 1000, 250});
  EXPECT_EQ(counts.sectorsPerCluster, 4096u);
  EXPECT_EQ(counts.bytesPerSector, 1u);
  EXPECT_EQ(counts.totalClusters, 1000u);
  EXPECT_EQ(counts.freeClusters, 250u);
  EXPECT_EQ(TableKilobytes(counts.totalClusters, counts.sectorsPerCluster, counts.bytesPerSector),
            4000u);
}

TEST(CountsOfFileSystem, FitHugeFileSystemsInto32BitsWithoutLosingSize) {
  // 16 PiB of 4 KiB fragments: 2^42 of them.
  const ClusterCounts counts =
      CountsOfFileSystem({4096, std::uint64_t{1} << 42, std::uint64_t{1} << 40});
  EXPECT_LE(counts.totalClusters, 0xFFFFFFFFu);
  EXPECT_EQ(TableKilobytes(counts.totalClusters, counts.sectorsPerCluster, counts.bytesPerSector),
            std::uint64_t{1} << 44);
  EXPECT_EQ(TableKilobytes(counts.freeClusters, counts.sectorsPerCluster, counts.bytesPerSector),
            std::uint64_t{1} << 42);
}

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
  MountSurvey::Options DesktopOptions() {
    MountSurvey::Options options;
    options.mountTable = Fixture("desktop");
    options.facts.label = [](const MountEntry& mount) {
      return mount.source == "/dev/sdb1" ? std::string("USB STICK") : std::string();
    };
    options.facts.removable = [](const MountEntry& mount) { return mount.source == "/dev/sdb1"; };
    options.stuckAskers.clear();
    options.statvfs = [this](const char* path, struct statvfs* info) {
      *info = Space(4096, 25600, 6400);  // 100 MB, 25 free
      return std::string(path) == refused ? -1 : 0;
    };
    return options;
  }

  std::string refused;
  FakeScanHost host;
  AppSettings settings;
  UsageTotals totals;
};

TEST_F(LinuxScan, ShowsMountPointsTypesAndFigures) {
  MountSurvey drives(DesktopOptions());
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
  EXPECT_EQ(host.rows.back().cells[3], "700");
  std::vector<std::string> sources;
  for (const auto& row : host.rows) sources.push_back(drives.DriveSource(row.cells[2]));
  EXPECT_THAT(sources, ElementsAre("/dev/sda2", "/dev/sda1", "/dev/sdb1", "fileserver:/export/home",
                                   "//nas/music", "tmpfs", "/dev/sr0", ""));
}

TEST_F(LinuxScan, UncNamesShowNetworkSourcesAndFloppiesTheFloppy) {
  settings.uncNames = 1;
  settings.floppies = 1;
  MountSurvey drives(DesktopOptions());
  RunDriveScan(drives, host, settings, totals);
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
  settings.uncNames = 1;
  MountSurvey::Options options = DesktopOptions();
  options.mountTable = Fixture("local-sources");
  MountSurvey drives(options);
  RunDriveScan(drives, host, settings, totals);
  ASSERT_EQ(host.rows.size(), 4u);
  EXPECT_EQ(host.rows[1].cells[0], "");
  EXPECT_EQ(host.rows[1].cells[2], "/media/usb");
  EXPECT_EQ(host.rows[1].image, DriveImage::Fixed);
  EXPECT_EQ(host.rows[2].cells[0], "");
  EXPECT_EQ(host.rows[2].cells[2], "/srv/pool");
}

TEST_F(LinuxScan, AMountThatFailsIsAFailedFreeSpaceQuery) {
  refused = "/boot/efi";
  MountSurvey drives(DesktopOptions());
  RunDriveScan(drives, host, settings, totals);
  EXPECT_EQ(host.rows[1].cells[2], "/boot/efi");
  EXPECT_EQ(host.rows[1].image, DriveImage::Unrecognised);
  EXPECT_EQ(host.rows[1].cells[3], "");
  EXPECT_EQ(host.rows.back().cells[3], "600");
}

TEST_F(LinuxScan, AMountWithoutBlocksIsNoDrive) {
  MountSurvey::Options options = DesktopOptions();
  options.statvfs = [](const char* path, struct statvfs* info) {
    *info = Space(4096, std::string(path) == "/tmp" ? 0 : 100, 0);
    return 0;
  };
  MountSurvey drives(options);
  EXPECT_EQ(drives.DriveOf("/tmp"), nullptr);
  ASSERT_NE(drives.DriveOf("/media/cdrom"), nullptr);
}

TEST_F(LinuxScan, AMountThatDoesNotAnswerCountsAsFailedAndTheScanGoesOn) {
  const AskedLog asked;
  MountSurvey::Options options = DesktopOptions();
  options.timeout = std::chrono::milliseconds(100);
  options.statvfs = [&asked](const char* path, struct statvfs* info) {
    asked.Add(path);
    if (std::string(path) == "/home/anna/nfs") ::pause();  // a dead server
    *info = Space(4096, 25600, 6400);
    return 0;
  };
  MountSurvey drives(options);
  RunDriveScan(drives, host, settings, totals);
  ASSERT_EQ(host.rows.size(), 8u);
  EXPECT_EQ(host.rows[3].cells[2], "/home/anna/nfs");
  EXPECT_EQ(host.rows[3].image, DriveImage::Unrecognised);
  EXPECT_EQ(host.rows[3].cells[3], "");
  EXPECT_EQ(host.rows[4].cells[3], "100");
}

// Storage decides: whatever the source, a mount with blocks is a drive, one
// without is none; a mount the user may not read (EACCES or EPERM) is left
// out and counted; a mount point that is not there (a stale entry) is left
// out, one that fails otherwise is listed without figures; a union mount
// whose upper layer lies on a listed file system adds nothing; a pseudo file
// system (an automount point) is never asked.
TEST_F(LinuxScan, StorageDecidesAndUnreadableMountsAreCounted) {
  const AskedLog asked;
  MountSurvey::Options options = DesktopOptions();
  options.mountTable = Fixture("storage");
  options.statvfs = [&asked](const char* path, struct statvfs* info) {
    asked.Add(path);
    const std::map<std::string, int> errors = {{"/mnt/locked", EACCES},
                                               {"/media/sf_docs", EPERM},
                                               {"/mnt/usb", ENOENT},
                                               {"/mnt/host", EIO}};
    const std::string mount = path;
    *info = Space(4096, mount == "/mnt/nothing" ? 0 : 2560, 256);
    if (const auto error = errors.find(mount); error != errors.end()) {
      errno = error->second;
      return -1;
    }
    return 0;
  };
  MountSurvey drives(options);
  std::vector<std::string> listed;
  for (const LinuxDrive& drive : drives.Selection().drives) listed.push_back(drive.mount.target);
  EXPECT_THAT(listed, ElementsAre("/", "/mnt/host", "/home/anna/Private", "/mnt/9p", "/mnt/remote",
                                  "/mnt/remote/sub", "/mnt/remote/sub/disk"));
  EXPECT_FALSE(drives.SpaceOf("/mnt/host").has_value());
  EXPECT_EQ(drives.Selection().unreadable, 2);
  EXPECT_EQ(drives.DriveOf("/mnt/9p")->type, kDriveRemote);
  const std::vector<std::string> all = asked.Lines();
  EXPECT_EQ(std::count(all.begin(), all.end(), "/net"), 0);
  EXPECT_EQ(std::count(all.begin(), all.end(), "/proc"), 0);
  EXPECT_EQ(all.size(), 12u);
}

// In the table the kernel wrote for union mounts: the one whose upper layer
// lies on a listed tmpfs and the one without an upper layer over the root
// file system add nothing; the one whose upper layer lies on a file system
// that is not listed (under /run) is listed with its figures.
TEST_F(LinuxScan, AUnionMountCountsOnlySpaceNoListedFileSystemHolds) {
  MountSurvey::Options options = DesktopOptions();
  options.mountTable = Fixture("union");
  MountSurvey drives(options);
  std::vector<std::string> listed;
  for (const LinuxDrive& drive : drives.Selection().drives) listed.push_back(drive.mount.target);
  EXPECT_THAT(listed, ElementsAre("/", "/srv", "/srv/data", "/srv/live"));
  EXPECT_TRUE(drives.SpaceOf("/srv/live").has_value());
}

// A mount whose asker of an earlier run is still stuck is not asked again
// while that asker lives, and is asked again once it has ended.
TEST_F(LinuxScan, AMountWithAStuckAskerIsNotAskedAgain) {
  const AskedLog asked;
  const std::filesystem::path record =
      std::filesystem::temp_directory_path() / ("volarik-askers-" + std::to_string(::getpid()));
  std::filesystem::remove_all(record);
  MountSurvey::Options options = DesktopOptions();
  options.stuckAskers = record;
  options.timeout = std::chrono::milliseconds(200);
  options.statvfs = [&asked](const char* path, struct statvfs* info) {
    asked.Add(path);
    if (std::string(path) == "/home/anna/nfs") ::pause();  // a dead server
    *info = Space(4096, 25600, 6400);
    return 0;
  };
  const auto timesAsked = [&] {
    const auto lines = asked.Lines();
    return std::count(lines.begin(), lines.end(), "/home/anna/nfs");
  };
  for (int run = 0; run < 3; ++run) {
    MountSurvey drives(options);
    EXPECT_FALSE(drives.SpaceOf("/home/anna/nfs").has_value()) << run;
    EXPECT_TRUE(drives.SpaceOf("/mnt/share").has_value()) << run;
  }
  EXPECT_EQ(timesAsked(), 1);
  // A record another user could have written is not trusted.
  std::filesystem::permissions(record / "askers", std::filesystem::perms::others_write,
                               std::filesystem::perm_options::add);
  MountSurvey{options};
  EXPECT_EQ(timesAsked(), 2);
  std::filesystem::permissions(record / "askers", std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  // Once the recorded asker has ended, the mount is asked again.
  std::ifstream lines(record / "askers");
  int id = 0;
  unsigned long long device = 0;
  pid_t pid = 0;
  ASSERT_TRUE(lines >> id >> device >> pid);
  ::kill(pid, SIGKILL);
  for (int wait = 0; wait < 500 && StartTimeOfOwnProcess(pid) != 0; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const MountSurvey later(options);
  EXPECT_EQ(timesAsked(), 3);
  std::filesystem::remove_all(record);
}

// A record naming a live process with another start time (a reused PID) is
// not trusted.
TEST(StuckAskers, TrustOnlyTheProcessThatWasRecorded) {
  const std::filesystem::path record =
      std::filesystem::temp_directory_path() / ("volarik-pid-" + std::to_string(::getpid()));
  std::filesystem::remove_all(record);
  const StuckAskers askers(record);
  askers.Record({{7, 8}}, ::getpid());
  EXPECT_EQ(askers.StillStuck(), (std::set<MountKey>{{7, 8}}));
  {
    std::ofstream planted(record / "askers", std::ios::trunc);
    planted << "7 8 " << ::getpid() << " " << StartTimeOfOwnProcess(::getpid()) + 1 << "\n";
  }
  EXPECT_TRUE(askers.StillStuck().empty());
  EXPECT_TRUE(StuckAskers("").StillStuck().empty());
  std::filesystem::remove_all(record);
}

}  // namespace
