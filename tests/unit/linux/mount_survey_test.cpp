#include "platform/linux/mounts/mount_survey.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

#include <sys/wait.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/linux/mounts/asking_work.h"
#include "platform/linux/mounts/mount_claim.h"

#include "fakes/fake_scan_host.h"
#include "survey/drive_scan.h"

namespace {

using testing::ElementsAre;
using testing::Pair;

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

// What the asking threads were asked, in the order they asked.
class AskedLog {
 public:
  void Add(const char* asked) const {
    const std::lock_guard<std::mutex> hold(lock_);
    lines_.emplace_back(asked);
  }
  std::vector<std::string> Lines() const {
    const std::lock_guard<std::mutex> hold(lock_);
    return lines_;
  }
  long Count(const std::string& path) const {
    const auto lines = Lines();
    return std::count(lines.begin(), lines.end(), path);
  }

 private:
  mutable std::mutex lock_;
  mutable std::vector<std::string> lines_;
};

// A server that keeps every request until it is let go: a call on it
// returns only then.
class HeldServer {
 public:
  HeldServer() { (void)!::pipe(ends_); }
  ~HeldServer() { LetGo(); }
  void Hold() const {
    char byte;
    (void)!::read(ends_[0], &byte, 1);
  }
  // Every call held returns; later ones do not wait.
  void LetGo() {
    if (ends_[1] >= 0) ::close(ends_[1]);
    ends_[1] = -1;
  }

 private:
  int ends_[2] = {-1, -1};
};

// Claims of this test process only, apart from every other run.
std::string OwnClaims() { return "volarik-test-" + std::to_string(::getpid()); }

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
    options.claims.clear();
    options.statvfs = [this](const char* path, struct statvfs* info) {
      *info = Space(4096, 25600, 6400);  // 100 MB, 25 free
      return std::string(path) == refused ? -1 : 0;
    };
    return options;
  }
  // The desktop, where every call on `mount` is held by `server`.
  MountSurvey::Options HoldingOptions(const std::string& mount, const HeldServer& server) {
    MountSurvey::Options options = DesktopOptions();
    options.statvfs = [mount, &server](const char* path, struct statvfs* info) {
      if (path == mount) server.Hold();
      *info = Space(4096, 25600, 6400);
      return 0;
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

// The drives are listed with the answers their single queries give, each
// by its mount point: a floppy, a label, a network source, a refused mount.
TEST_F(LinuxScan, ListsEveryDriveWithTheAnswersOfItsSingleQueries) {
  refused = "/boot/efi";
  MountSurvey drives(DesktopOptions());
  const std::vector<ListedDrive> listed = drives.ListDrives(kFirstFloppyDrive);
  ASSERT_EQ(listed.size(), 8u);
  const auto texts = [](const DriveAnswers& answers) {
    std::ostringstream out;
    out << answers.rootOpens << ' ' << answers.type;
    if (const auto& counts = answers.counts) {
      out << " counts " << counts->sectorsPerCluster << ' ' << counts->bytesPerSector << ' '
          << counts->freeClusters << ' ' << counts->totalClusters;
    }
    if (answers.volume)
      out << " volume '" << answers.volume->label << "' " << answers.volume->fileSystem;
    if (answers.unc) out << " unc " << *answers.unc;
    return out.str();
  };
  for (const ListedDrive& drive : listed) {
    DriveAnswers asked;
    AskDrive(drives, drive.root, asked, [](const DriveAnswers&) {});
    EXPECT_EQ(texts(drive.answers), texts(asked)) << drive.root;
  }
  EXPECT_EQ(texts(listed[3].answers), "1 2 counts 4096 1 6400 25600 volume 'USB STICK' vfat");
  EXPECT_EQ(texts(listed[2].answers), "1 3 volume '' vfat");
  EXPECT_EQ(texts(listed[4].answers),
            "1 4 counts 4096 1 6400 25600 volume '' nfs4 unc \\\\fileserver\\export\\home\\");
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

// Each drive its own figures, whatever moves it (the floppy first) or drops
// a mount before it (one without blocks).
TEST_F(LinuxScan, EveryDriveShowsItsOwnFigures) {
  settings.floppies = 1;
  MountSurvey::Options options = DesktopOptions();
  options.statvfs = [](const char* path, struct statvfs* info) {
    const std::map<std::string, std::uint64_t> megabytes = {
        {"/", 1},          {"/boot/efi", 2},    {"/media/anna/USB STICK", 3}, {"/home/anna/nfs", 4},
        {"/mnt/share", 5}, {"/media/cdrom", 7}, {"/media/floppy", 8}};
    const auto size = megabytes.find(path);
    *info = Space(4096, size != megabytes.end() ? size->second * 256 : 0, 0);
    return 0;
  };
  MountSurvey drives(options);
  RunDriveScan(drives, host, settings, totals);
  std::vector<std::pair<std::string, std::string>> figures;
  for (const auto& row : host.rows) figures.emplace_back(row.cells[2], row.cells[3]);
  EXPECT_THAT(figures,
              ElementsAre(Pair("/media/floppy", "8"), Pair("/", "1"), Pair("/boot/efi", "2"),
                          Pair("/media/anna/USB STICK", "3"), Pair("/home/anna/nfs", "4"),
                          Pair("/mnt/share", "5"), Pair("/media/cdrom", "7"), Pair("", "30")));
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
  options.timeout = std::chrono::seconds(2);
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

// An asker that gives no answer at all (one not scheduled before the
// deadline on a machine that busy, or one that ends at once), or no asker to
// be had: every mount is still a row, each without figures, and the survey
// says why only when the asker could not start.
TEST_F(LinuxScan, AnAskerThatGivesNoAnswerStillGivesEveryRow) {
  struct Case {
    const char* asker;
    const char* problem;
  };
  const Case cases[] = {
      {"/bin/true", ""},
      {"/nonexistent/volarik-asker", "cannot start the asker: No such file or directory"}};
  for (const Case& c : cases) {
    host.rows.clear();
    MountSurvey::Options options = DesktopOptions();
    options.statvfs = {};
    options.asker = c.asker;
    MountSurvey drives(options);
    RunDriveScan(drives, host, settings, totals);
    ASSERT_EQ(host.rows.size(), 8u) << c.asker;
    for (std::size_t row = 0; row + 1 < host.rows.size(); ++row) {
      EXPECT_EQ(host.rows[row].image, DriveImage::Unrecognised) << c.asker << row;
      EXPECT_EQ(host.rows[row].cells[3], "") << c.asker << row;
    }
    EXPECT_EQ(drives.Problem(), c.problem) << c.asker;
  }
}

// The file comes as soon as it is read, while a mount's call still waits;
// with no asker to read it, it comes once all the same, with the reason.
TEST_F(LinuxScan, TheFileComesWhileAMountsCallStillWaits) {
  const std::string file = testing::TempDir() + "volarik-read-ahead-" + std::to_string(::getpid());
  std::ofstream(file) << "REGEDIT4\n";
  HeldServer server;
  MountSurvey::Options options = HoldingOptions("/home/anna/nfs", server);
  // Generous for a busy machine: the held call is let go only once the file
  // has come.
  options.timeout = std::chrono::seconds(10);
  options.file = file;
  std::vector<AskedFile> taken;
  options.fileTaken = [&](const AskedFile& read) {
    taken.push_back(read);
    server.LetGo();
  };
  const MountSurvey drives(options);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].outcome, AskedFile::Outcome::Read);
  EXPECT_EQ(taken[0].text, "REGEDIT4\n");
  EXPECT_TRUE(drives.SpaceOf("/home/anna/nfs").has_value());

  taken.clear();
  options.statvfs = {};
  options.asker = "/nonexistent/volarik-asker";
  const MountSurvey without(options);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].outcome, AskedFile::Outcome::NoAnswer);
  EXPECT_EQ(taken[0].error, ENOENT);
  std::filesystem::remove(file);
}

// The verdicts on the folders a survey is given, as they come; `then` runs
// after each.
struct FolderVerdicts {
  void GiveTo(MountSurvey::Options& options, std::vector<std::string> folders) {
    options.folders = std::move(folders);
    options.foldersJudged = [this](const std::vector<bool>& stalled) {
      judged.push_back(stalled);
      if (then) then();
    };
  }

  std::vector<std::vector<bool>> judged;
  std::function<void()> then;
};

// The folders' verdict comes as soon as their mounts have answered, while
// another mount's call still waits: that call is let go only once it has
// come. A folder on a mount that is not known to stall, or on none named,
// is never stalled; a folder that is a mount point is on that mount.
TEST_F(LinuxScan, TheFoldersVerdictComesWhileAnotherMountsCallStillWaits) {
  HeldServer server;
  MountSurvey::Options options = HoldingOptions("/mnt/share", server);
  // Generous for a busy machine: the held call is let go only once the
  // verdict has come.
  options.timeout = std::chrono::seconds(10);
  FolderVerdicts verdicts;
  verdicts.GiveTo(options, {"/home/anna/nfs/", "/home/anna/nfs/.cache/", "/home/anna/", ""});
  verdicts.then = [&server] { server.LetGo(); };
  const MountSurvey drives(options);
  EXPECT_THAT(verdicts.judged, ElementsAre(ElementsAre(false, false, false, false)));
  EXPECT_TRUE(drives.SpaceOf("/mnt/share").has_value());
}

// A folder whose mount does not answer in time is stalled, and so is every
// folder on it; with no asker to ask, none is.
TEST_F(LinuxScan, AFolderWhoseMountDoesNotAnswerIsStalled) {
  HeldServer server;
  MountSurvey::Options options = HoldingOptions("/mnt/share", server);
  options.timeout = std::chrono::milliseconds(300);
  FolderVerdicts verdicts;
  verdicts.GiveTo(options, {"/mnt/share/", "/home/anna/nfs/", "/mnt/share/anna/.config/", "/tmp/"});
  const MountSurvey drives(options);
  EXPECT_THAT(verdicts.judged, ElementsAre(ElementsAre(true, false, true, false)));
  EXPECT_FALSE(drives.SpaceOf("/mnt/share").has_value());

  verdicts.judged.clear();
  options.statvfs = {};
  options.asker = "/nonexistent/volarik-asker";
  const MountSurvey without(options);
  EXPECT_THAT(verdicts.judged, ElementsAre(ElementsAre(false, false, false, false)));
}

// Where no folder lies on a mount that may stall, the verdict comes before
// any mount is asked.
TEST_F(LinuxScan, FoldersOnMountsThatCannotStallAreJudgedBeforeTheAsking) {
  const AskedLog asked;
  MountSurvey::Options options = DesktopOptions();
  options.statvfs = [&asked](const char* path, struct statvfs* info) {
    asked.Add(path);
    *info = Space(4096, 25600, 6400);
    return 0;
  };
  FolderVerdicts verdicts;
  verdicts.GiveTo(options, {"/home/anna/", "/home/anna/.cache/", "/tmp/"});
  std::size_t askedBefore = SIZE_MAX;
  verdicts.then = [&] { askedBefore = asked.Lines().size(); };
  const MountSurvey drives(options);
  EXPECT_THAT(verdicts.judged, ElementsAre(ElementsAre(false, false, false)));
  EXPECT_EQ(askedBefore, 0u);
  EXPECT_FALSE(asked.Lines().empty());
}

// The claim on reading a file is the claim on the mount a lookup of it
// reaches, without reading a link: on a bind of a mount's folder elsewhere
// that may stall, or on it by its path (with doubled slashes, "." and ".."
// on the way), it is that mount's own claim, which its call holds; through a
// link it is a claim of the link's own mount. A file elsewhere has a claim of
// its own, the same by each of its spellings, and another file another one.
TEST(FileClaim, IsTheClaimOfTheMountItsLookupReachesWithoutReadingALink) {
  char made[] = "/tmp/volarik-claims-XXXXXX";
  ASSERT_NE(::mkdtemp(made), nullptr);
  const std::string d = made;
  std::filesystem::create_directories(d + "/data");
  std::filesystem::create_directory_symlink(d + "/server/share", d + "/link");
  std::ofstream(d + "/mountinfo") << "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
                                  << "30 22 0:40 / " << d << "/server rw - nfs4 server:/export rw\n"
                                  << "31 22 0:40 /share " << d
                                  << "/bound rw - nfs4 server:/export rw\n";
  const auto table = ReadMountTable(d + "/mountinfo");
  ASSERT_TRUE(table.has_value());
  const std::vector<CandidateMount> candidates = CandidateMounts(*table);
  const LookupHolders holders(*table, candidates);
  const std::uint64_t server = ClaimKeyOf((*table)[1]);
  const std::string onServer[] = {
      d + "/bound/.config/volarik/registry.reg",
      d + "//server/./share/.cache/../.config/volarik/registry.reg",
      d + "/server/share/.config/volarik/registry.reg",
  };
  for (const std::string& path : onServer) {
    const FileClaim claim = FileClaimOf(holders, path);
    EXPECT_EQ(claim.key, server) << path;
    EXPECT_TRUE(claim.mayStall) << path;
  }
  // A link is not read for the claim: the lookup through it is the asker's.
  const FileClaim throughLink = FileClaimOf(holders, d + "/link/.config/volarik/registry.reg");
  EXPECT_FALSE(throughLink.mayStall);
  EXPECT_NE(throughLink.key, server);
  EXPECT_EQ(FileClaimOf(holders, d + "//link/.cache/../.config/volarik/registry.reg").key,
            throughLink.key);
  const FileClaim local = FileClaimOf(holders, d + "/data/registry.reg");
  EXPECT_FALSE(local.mayStall);
  EXPECT_NE(local.key, server);
  EXPECT_EQ(FileClaimOf(holders, d + "/data/./registry.reg").key, local.key);
  EXPECT_NE(FileClaimOf(holders, d + "/data/other.reg").key, local.key);
  std::filesystem::remove_all(d);
}

// Storage decides: whatever the source, a mount with blocks is a drive, one
// without is none; a mount the user may not read (EACCES or EPERM) is left
// out and counted; a mount point that is not there (a stale entry) is left
// out, one that fails otherwise is listed without figures; a pseudo file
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
  for (const LinuxDrive& drive : drives.Selection().drives) listed.emplace_back(drive.target);
  EXPECT_THAT(listed, ElementsAre("/", "/mnt/host", "/home/anna/Private", "/mnt/9p", "/mnt/remote",
                                  "/mnt/remote/sub", "/mnt/remote/sub/disk", "/mnt/layers"));
  EXPECT_FALSE(drives.SpaceOf("/mnt/host").has_value());
  EXPECT_EQ(drives.Selection().unreadable, 2);
  EXPECT_EQ(drives.DriveOf("/mnt/9p")->type, kDriveRemote);
  const std::vector<std::string> all = asked.Lines();
  EXPECT_EQ(std::count(all.begin(), all.end(), "/net"), 0);
  EXPECT_EQ(std::count(all.begin(), all.end(), "/proc"), 0);
  EXPECT_EQ(all.size(), 12u);
}

// In the table the kernel wrote for union mounts, read as a file: a layer
// can be looked up only in the system whose table it is, so no union mount's
// space is known to be another's, and each is listed with its figures (its
// space shown once rather than lost); no layer is asked.
TEST_F(LinuxScan, AUnionMountOfAnotherSystemsTableKeepsItsRow) {
  const AskedLog asked;
  MountSurvey::Options options = DesktopOptions();
  options.mountTable = Fixture("union");
  options.statvfs = [&asked](const char* path, struct statvfs* info) {
    asked.Add(path);
    *info = Space(4096, 25600, 6400);
    return 0;
  };
  MountSurvey drives(options);
  std::vector<std::string> listed;
  for (const ListedDrive& drive : drives.ListDrives(kFirstHardDrive)) {
    listed.push_back(drive.root + (drive.spaceOf.empty() ? "" : " on " + drive.spaceOf));
  }
  EXPECT_THAT(listed,
              ElementsAre("/", "/srv", "/srv/data", "/srv/union", "/srv/readonly", "/srv/live"));
  EXPECT_TRUE(drives.SpaceOf("/srv/union").has_value());
  EXPECT_EQ(asked.Count("/srv/data/upper"), 0);
  EXPECT_EQ(asked.Count("/usr"), 0);
}

// A mount whose call of an earlier run still waits is not asked again while
// it waits, and is asked again once it has returned.
TEST_F(LinuxScan, AMountWhoseCallStillWaitsIsNotAskedAgain) {
  const AskedLog asked;
  HeldServer server;
  MountSurvey::Options options = DesktopOptions();
  options.claims = OwnClaims();
  options.timeout = std::chrono::seconds(2);
  options.statvfs = [&asked, &server](const char* path, struct statvfs* info) {
    asked.Add(path);
    if (std::string(path) == "/home/anna/nfs") server.Hold();
    *info = Space(4096, 25600, 6400);
    return 0;
  };
  for (int run = 0; run < 3; ++run) {
    MountSurvey drives(options);
    EXPECT_FALSE(drives.SpaceOf("/home/anna/nfs").has_value()) << run;
    EXPECT_TRUE(drives.SpaceOf("/mnt/share").has_value()) << run;
  }
  EXPECT_EQ(asked.Count("/home/anna/nfs"), 1);
  server.LetGo();
  // Its thread gives the claim up as soon as the call returns; the wait is
  // bounded, never the outcome.
  for (int wait = 0; wait < 1000; ++wait) {
    const MountSurvey later(options);
    if (later.SpaceOf("/home/anna/nfs").has_value()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(asked.Count("/home/anna/nfs"), 2);
}

// A lookup (a path to resolve, the file's read) is claimed before it is
// made, on a mount not known to stall too: a lookup that came to a name
// another run's lookup still waits on would wait behind it where no signal
// reaches it, and its asker could not end. While another run holds the
// mount's claim, neither is made; the mount's own call is, to be claimed
// once overdue.
TEST(LinuxAsking, ALookupIsClaimedBeforeItIsMade) {
  const std::string space = OwnClaims();
  const MountClaim held = ClaimMount(space.c_str(), 31, std::chrono::minutes(1));
  ASSERT_EQ(held.outcome, ClaimOutcome::Taken);
  char folder[] = "/tmp/volarik-lookup-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/registry.reg";
  std::ofstream(file) << "text";
  const AskedLog asked;
  Asking asking;
  asking.mounts = {{folder, false, true, 31}, {folder, false, false, 31}};
  asking.file = file;
  asking.fileClaimKey = 31;
  AskerOptions options;
  options.claims = space;
  options.timeout = std::chrono::seconds(20);
  options.query = [&asked](const char* path, struct statvfs* info) {
    asked.Add(path);
    *info = Space(4096, 256, 128);
    return 0;
  };
  const AskedMounts answers = AskMountsWithin(asking, options);
  EXPECT_EQ(answers.answers[0].outcome, MountAnswer::Outcome::NoAnswer);
  EXPECT_EQ(answers.answers[1].outcome, MountAnswer::Outcome::Answered);
  EXPECT_EQ(asked.Count(folder), 1);
  EXPECT_EQ(answers.file.outcome, AskedFile::Outcome::NoAnswer);
  ::close(held.descriptor);
  ::unlink(file.c_str());
  ::rmdir(folder);
}

// Whatever the number of dead mounts and their types, every mount that
// answers is shown with its figures, in the first run and every later one;
// a dead one is asked once: one that may stall is claimed before it is
// asked, one not known to stall once its call is overdue, and the later run
// claims every mount first.
TEST(LinuxAsking, NoAnswerWaitsBehindAnotherMountsCall) {
  const AskedLog asked;
  HeldServer server;
  // 1,000 dead mounts, half of them of a type not known to stall, between
  // 50 healthy ones.
  std::vector<std::string> paths;
  Asking asking;
  for (int i = 0; i < 1050; ++i) paths.push_back("/m/" + std::to_string(i));
  for (int i = 0; i < 1050; ++i) {
    const bool healthy = i % 21 == 0;
    asking.mounts.push_back({paths[i].c_str(), !healthy && i % 2 == 1, false, 1000u + i});
  }
  AskerOptions options;
  options.claims = OwnClaims();
  // Generous for a starved machine, where a thousand threads start slowly:
  // a healthy answer that waited behind a dead call would not come at all.
  // The first run waits all of it, since its dead calls never return.
  options.timeout = std::chrono::seconds(30);
  options.query = [&asked, &server](const char* path, struct statvfs* info) {
    asked.Add(path);
    const int mount = std::atoi(path + 3);
    if (mount % 21 != 0) server.Hold();
    *info = Space(4096, 256 + static_cast<std::uint64_t>(mount), 128);
    return 0;
  };
  for (int run = 0; run < 2; ++run) {
    const AskedMounts answers = AskMountsWithin(asking, options);
    int right = 0;
    for (int i = 0; i < 1050; i += 21) {
      right += answers.answers[i].outcome == MountAnswer::Outcome::Answered &&
               answers.answers[i].space.blocks == 256u + static_cast<std::uint64_t>(i);
    }
    EXPECT_EQ(right, 50) << run;
    int dead = 0;
    for (int i = 0; i < 1050; ++i)
      dead += answers.answers[i].outcome == MountAnswer::Outcome::NoAnswer;
    EXPECT_EQ(dead, 1000) << run;
    EXPECT_EQ(answers.problem, "") << run;
  }
  EXPECT_EQ(asked.Count("/m/1"), 1);
  EXPECT_EQ(asked.Count("/m/1049"), 1);
  EXPECT_EQ(asked.Count("/m/2"), 1);
  EXPECT_EQ(asked.Count("/m/1048"), 1);
  server.LetGo();
}

// A mount that a thread comes to only after the caller's deadline (on a
// machine too busy to run the asker sooner) is not asked: no one waits for
// its answer any more, and on a stalled server the call would only queue up.
// Before the deadline every mount is asked.
TEST(LinuxAsking, NoCallIsBegunAfterTheCallersDeadline) {
  struct Case {
    std::chrono::milliseconds fromNow;
    std::size_t calls;
    SlotState state;
  };
  for (const Case& deadline : {Case{std::chrono::milliseconds(-1), 0, SlotState::Waiting},
                               Case{std::chrono::minutes(1), 3, SlotState::Answered}}) {
    std::vector<std::byte> memory(sizeof(AskingHeader) + 3 * sizeof(AskingSlot));
    AskingHeader& area = *new (memory.data()) AskingHeader;
    area.count = 3;
    area.size = memory.size();
    for (int i = 0; i < 3; ++i) new (area.Slots() + i) AskingSlot;
    area.deadlineNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          (std::chrono::steady_clock::now() + deadline.fromNow).time_since_epoch())
                          .count();
    const char* const paths[] = {"/a", "/b", "/c"};
    const AskedLog asked;
    AskEveryMount(
        area, paths,
        [&asked](const char* path, struct statvfs* info) {
          asked.Add(path);
          *info = Space(4096, 8, 4);
          return 0;
        },
        -1);
    EXPECT_EQ(asked.Lines().size(), deadline.calls) << deadline.fromNow.count();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(static_cast<SlotState>(area.Slots()[i].state), deadline.state) << i;
    }
  }
}

// A shared thread whose call keeps a processor busy (a machine too busy to
// let it end within a moment) is not left to it: the mounts after it are
// asked by that thread, once its call returns. One whose call waits in the
// kernel is left to it, and the mounts after it are answered while it waits.
TEST(LinuxAsking, OnlyACallThatWaitsInTheKernelIsLeftToItsThread) {
  struct Case {
    const char* name;
    std::function<void()> firstCall;
    bool firstThreadAsksTheRest;
  };
  std::atomic<int> answered{0};
  const Case cases[] = {
      {"running",
       [] {
         const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
         while (std::chrono::steady_clock::now() < until) {
         }
       },
       true},
      // Held until the others are answered, within a bound for a busy
      // machine: an answer that waited behind it would not come in time.
      {"waiting",
       [&answered] {
         for (int wait = 0; wait < 2000 && answered.load() < 3; ++wait) {
           std::this_thread::sleep_for(std::chrono::milliseconds(5));
         }
       },
       false},
  };
  for (const Case& c : cases) {
    answered = 0;
    std::vector<std::string> paths = {"/m/0", "/m/1", "/m/2", "/m/3"};
    Asking asking;
    for (const std::string& path : paths) asking.mounts.push_back({path.c_str(), false, false, 0});
    AskerOptions options;
    options.timeout = std::chrono::seconds(20);
    std::mutex lock;
    std::map<std::string, pid_t> askedBy;
    options.query = [&](const char* path, struct statvfs* info) {
      if (std::string(path) == "/m/0") c.firstCall();
      {
        const std::lock_guard<std::mutex> hold(lock);
        askedBy[path] = ::gettid();
      }
      *info = Space(4096, 256, 128);
      ++answered;
      return 0;
    };
    const AskedMounts answers = AskMountsWithin(asking, options);
    for (const MountAnswer& answer : answers.answers) {
      EXPECT_EQ(answer.outcome, MountAnswer::Outcome::Answered) << c.name;
    }
    const std::lock_guard<std::mutex> hold(lock);
    int byTheFirst = 0;
    for (const auto& [path, thread] : askedBy) byTheFirst += thread == askedBy["/m/0"];
    EXPECT_EQ(byTheFirst, c.firstThreadAsksTheRest ? 4 : 1) << c.name;
  }
}

// How many descriptors of this process hold the mark of late claims in
// `space`: the one that took it, and each copy of it.
int HoldsOfTheMark(const std::string& space) {
  const std::string name = "@" + space + "/" + std::to_string(::geteuid()) + "/late";
  std::ifstream sockets("/proc/net/unix");
  std::string inode;
  for (std::string line; std::getline(sockets, line);) {
    std::istringstream fields(line);
    std::string number, references, protocol, flags, type, state, node, path;
    // Only the listening socket: those it accepted bear its name too.
    if (fields >> number >> references >> protocol >> flags >> type >> state >> node >> path &&
        path == name && flags == "00010000") {
      inode = node;
    }
  }
  if (inode.empty()) return 0;
  int holds = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    holds += std::filesystem::read_symlink(entry.path(), error) == "socket:[" + inode + "]";
  }
  return holds;
}

// An asker that holds late claims holds the mark until it ends, whichever of
// those holding it ends first: after the one that took it has ended, a
// later run still claims every mount first and does not ask again the mount
// whose call still waits.
TEST(LinuxAsking, TheMarkStaysWhileAnyAskerHoldsALateClaim) {
  const std::string space = OwnClaims();
  const AskedLog asked;
  HeldServer first;
  HeldServer second;
  AskerOptions options;
  options.claims = space;
  options.timeout = std::chrono::milliseconds(300);
  options.query = [&](const char* path, struct statvfs* info) {
    asked.Add(path);
    (std::string(path) == "/m/first" ? first : second).Hold();
    *info = Space(4096, 256, 128);
    return 0;
  };
  const auto ask = [&options](const char* path, std::uint64_t key) {
    Asking asking;
    asking.mounts.push_back({path, false, false, key});
    return AskMountsWithin(asking, options).answers.at(0).outcome;
  };
  // Bounded generously for a busy machine: the holder answers a request for
  // a copy within a second.
  const auto waitFor = [](const std::function<bool()>& done) {
    for (int wait = 0; wait < 2000 && !done(); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  };
  EXPECT_EQ(ask("/m/first", 1), MountAnswer::Outcome::NoAnswer);
  ASSERT_TRUE(waitFor([&space] { return HoldsOfTheMark(space) == 1; }));
  EXPECT_EQ(ask("/m/second", 2), MountAnswer::Outcome::NoAnswer);
  ASSERT_TRUE(waitFor([&space] { return HoldsOfTheMark(space) == 2; }));
  first.LetGo();
  ASSERT_TRUE(waitFor([&space] { return HoldsOfTheMark(space) == 1; }));
  EXPECT_TRUE(LateClaimsMarked(space.c_str()));
  EXPECT_EQ(ask("/m/second", 2), MountAnswer::Outcome::NoAnswer);
  EXPECT_EQ(asked.Count("/m/second"), 1);
  second.LetGo();
  EXPECT_TRUE(waitFor([&space] { return !LateClaimsMarked(space.c_str()); }));
}

// A process of another user that holds the abstract name `address`,
// listening on it or not, until it is killed; -1 where it could not.
pid_t StrangerHolding(const sockaddr_un& address, socklen_t length, bool listens) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t stranger = ::fork();
  if (stranger == 0) {
    if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) _exit(1);
    const int planted = ::socket(AF_UNIX, SOCK_SEQPACKET, 0);
    const bool bound = ::bind(planted, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                       (!listens || ::listen(planted, 8) == 0);
    (void)!::write(ready[1], bound ? "y" : "n", 1);
    ::pause();
    _exit(0);
  }
  ::close(ready[1]);
  char planted = 0;
  (void)!::read(ready[0], &planted, 1);
  ::close(ready[0]);
  if (planted == 'y') return stranger;
  ::kill(stranger, SIGKILL);
  ::waitpid(stranger, nullptr, 0);
  return -1;
}

void EndStranger(pid_t stranger) {
  ::kill(stranger, SIGKILL);
  ::waitpid(stranger, nullptr, 0);
}

// Another user's process on the mark's first name, listening or not, takes
// it from no one: this user's askers hold it under another.
TEST(MountClaim, AnotherUsersMarkIsPassedOver) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hold a name as another user";
  const std::string space = OwnClaims();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const int length =
      std::snprintf(address.sun_path + 1, sizeof(address.sun_path) - 1, "%s/0/late", space.c_str());
  for (const bool listens : {true, false}) {
    const pid_t stranger = StrangerHolding(
        address, static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length), listens);
    ASSERT_GT(stranger, 0) << listens;
    EXPECT_FALSE(LateClaimsMarked(space.c_str())) << listens;
    const int mark = MarkLateClaims(space.c_str());
    EXPECT_GE(mark, 0) << listens;
    EXPECT_TRUE(LateClaimsMarked(space.c_str())) << listens;
    const int copy = RequestMarkCopy(space.c_str());
    EXPECT_GE(copy, 0) << listens;
    if (copy >= 0) ::close(copy);
    if (mark >= 0) ::close(mark);
    EXPECT_FALSE(LateClaimsMarked(space.c_str())) << listens;
    EndStranger(stranger);
  }
}

// What another run of this user gets for the claim on a mount.
ClaimOutcome OutcomeOfAnotherRun(const std::string& space, std::uint64_t key) {
  const pid_t other = ::fork();
  if (other == 0) {
    _exit(static_cast<int>(ClaimMount(space.c_str(), key, std::chrono::minutes(1)).outcome));
  }
  int status = 0;
  ::waitpid(other, &status, 0);
  return static_cast<ClaimOutcome>(WEXITSTATUS(status));
}

// A claim on a mount is this process's alone until it gives it up, and is
// taken by a run that waits for it when it is given up meanwhile; a claim of
// another user is not taken for one of this user's askers.
TEST(MountClaim, OneHolderAtATimeAndNeverAnotherUsers) {
  const std::string space = OwnClaims();
  const MountClaim first = ClaimMount(space.c_str(), 7, std::chrono::minutes(1));
  ASSERT_EQ(first.outcome, ClaimOutcome::Taken);
  EXPECT_EQ(OutcomeOfAnotherRun(space, 7), ClaimOutcome::HeldElsewhere);
  EXPECT_EQ(OutcomeOfAnotherRun(space, 8), ClaimOutcome::Taken);
  ::close(first.descriptor);
  EXPECT_EQ(OutcomeOfAnotherRun(space, 7), ClaimOutcome::Taken);

  // Another run's claim on a mount that answers is given up as its call
  // returns (here: as soon as it is looked for), and is then taken; the
  // wait for it is generous for a busy machine.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t answering = ::fork();
  if (answering == 0) {
    const MountClaim held = ClaimMount(space.c_str(), 11, std::chrono::minutes(1));
    (void)!::write(ready[1], held.outcome == ClaimOutcome::Taken ? "y" : "n", 1);
    const int looked = ::accept(held.descriptor, nullptr, nullptr);
    ::close(held.descriptor);
    ::close(looked);
    _exit(0);
  }
  char holds = 0;
  (void)!::read(ready[0], &holds, 1);
  ASSERT_EQ(holds, 'y');
  const MountClaim after =
      ClaimMount(space.c_str(), 11, std::chrono::minutes(1), std::chrono::seconds(30));
  EXPECT_EQ(after.outcome, ClaimOutcome::Taken);
  ::close(after.descriptor);
  ::waitpid(answering, nullptr, 0);

  if (::geteuid() != 0) GTEST_SKIP() << "needs root to claim as another user";
  // Another user takes this user's first name of the claim and keeps it,
  // listening on it or not.
  for (const bool listens : {true, false}) {
    sockaddr_un address;
    const socklen_t length = ClaimAddress(address, space.c_str(), 0, 9, 0);
    const pid_t stranger = StrangerHolding(address, length, listens);
    ASSERT_GT(stranger, 0) << listens;
    const MountClaim mine = ClaimMount(space.c_str(), 9, std::chrono::minutes(1));
    EXPECT_EQ(mine.outcome, ClaimOutcome::Taken) << listens;
    ::close(mine.descriptor);
    EndStranger(stranger);
  }
}

// A claim of this user's being taken (its name bound but not listened on
// yet, as between an asker's bind and its listen) is held: a run that waits
// for it, or not, takes no other name of it, which would make two holders
// and leave two askers stuck on a dead mount. Once listened on, it is held
// as any; once given up, it is taken.
TEST(MountClaim, AClaimBeingTakenIsHeld) {
  const std::string space = OwnClaims();
  sockaddr_un address;
  const socklen_t length = ClaimAddress(address, space.c_str(), ::geteuid(), 21, 0);
  const int making = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::bind(making, reinterpret_cast<sockaddr*>(&address), length), 0);
  EXPECT_EQ(OutcomeOfAnotherRun(space, 21), ClaimOutcome::HeldElsewhere);
  const MountClaim waited =
      ClaimMount(space.c_str(), 21, std::chrono::minutes(1), kClaimReleaseWait);
  EXPECT_EQ(waited.outcome, ClaimOutcome::HeldElsewhere);
  if (waited.descriptor >= 0) ::close(waited.descriptor);
  ASSERT_EQ(::listen(making, 8), 0);
  EXPECT_EQ(OutcomeOfAnotherRun(space, 21), ClaimOutcome::HeldElsewhere);
  ::close(making);
  EXPECT_EQ(OutcomeOfAnotherRun(space, 21), ClaimOutcome::Taken);
}

}  // namespace
