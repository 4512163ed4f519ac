#include "platform/linux/mounts/drive_selection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

#include "survey/drive_type.h"

namespace {

using testing::ElementsAre;

std::string Fixture(const std::string& name) {
  return std::string(VOLARIK_FIXTURES) + "/" + name + ".mountinfo";
}

DeviceFacts FakeFacts(std::map<std::string, std::string> labels = {},
                      std::vector<std::string> removable = {}) {
  DeviceFacts facts;
  facts.label = [labels](const MountEntry& mount) {
    const auto found = labels.find(mount.source);
    return found != labels.end() ? found->second : std::string{};
  };
  facts.removable = [removable](const MountEntry& mount) {
    return std::find(removable.begin(), removable.end(), mount.source) != removable.end();
  };
  return facts;
}

struct Listed {
  std::string target;
  std::uint32_t type;
  std::string label;
  bool operator==(const Listed&) const = default;
};

void PrintTo(const Listed& listed, std::ostream* out) {
  *out << listed.target << " type " << listed.type << " '" << listed.label << "'";
}

std::vector<Listed> ListOf(const DriveSelection& selection) {
  std::vector<Listed> listed;
  for (const LinuxDrive& drive : selection.drives) {
    listed.push_back({std::string(drive.target), drive.type, drive.label});
  }
  return listed;
}

TEST(SelectDrives, DesktopWithUsbStickNetworkSharesAndFloppy) {
  const auto table = ReadMountTable(Fixture("desktop"));
  const DriveSelection selection = SelectDrives(
      *table, FakeFacts({{"/dev/sda2", "System"}, {"/dev/sdb1", "USB STICK"}}, {"/dev/sdb1"}));
  EXPECT_THAT(ListOf(selection),
              ElementsAre(Listed{"/media/floppy", kDriveRemovable, ""},
                          Listed{"/", kDriveFixed, "System"}, Listed{"/boot/efi", kDriveFixed, ""},
                          Listed{"/media/anna/USB STICK", kDriveRemovable, "USB STICK"},
                          Listed{"/home/anna/nfs", kDriveRemote, ""},
                          Listed{"/mnt/share", kDriveRemote, ""}, Listed{"/tmp", kDriveRamDisk, ""},
                          Listed{"/media/cdrom", kDriveCdRom, ""}));
}

TEST(SelectDrives, ContainerHostWithoutOverlaysSnapsAndBinds) {
  const auto table = ReadMountTable(Fixture("container-host"));
  const DriveSelection selection = SelectDrives(*table, FakeFacts());
  EXPECT_THAT(ListOf(selection),
              ElementsAre(Listed{"/", kDriveFixed, ""}, Listed{"/var", kDriveFixed, ""},
                          Listed{"/mnt/layers", kDriveFixed, ""}));
}

// The tables the kernel wrote for stacked mounts, a mount propagated under
// one already there, a file system mounted on "/", binds, union and FUSE
// mounts (recorded by record-layouts): one candidate per point a lookup
// ends on, and per device.
TEST(CandidateMounts, WhatALookupReachesInTheKernelsOwnTables) {
  using Mount = std::pair<std::string, std::string>;  // mount point, source
  const Mount root{"/", "/dev/vda"};
  const Mount stage{"/srv", "stage"};
  const std::pair<const char*, std::vector<Mount>> cases[] = {
      {"stacked",
       {root, stage, {"/srv/st", "upper"}, {"/srv/three", "third"}, {"/srv/deep", "outer"}}},
      {"tucked",
       {root,
        stage,
        {"/srv/a", "shared"},
        {"/srv/b/sub", "slave-only"},
        {"/srv/a/sub", "propagated"}}},
      {"stacked-root", {root, stage}},
      {"binds", {root, stage, {"/srv/data", "data"}}},
      {"union",
       {root,
        stage,
        {"/srv/data", "data"},
        {"/srv/union", "layers"},
        {"/srv/readonly", "readonly"},
        {"/srv/live", "live"}}},
      {"fuse-stacked",
       {root,
        stage,
        {"/srv/remote", "cover"},
        {"/srv/under", "backup@nas:/pool"},
        {"/srv/vault", "vault"}}},
  };
  for (const auto& [layout, expected] : cases) {
    const auto table = ReadMountTable(Fixture(layout));
    ASSERT_TRUE(table.has_value()) << layout;
    std::vector<Mount> candidates;
    for (const CandidateMount& candidate : CandidateMounts(*table)) {
      candidates.emplace_back(candidate.mount->target, candidate.mount->source);
    }
    EXPECT_EQ(candidates, expected) << layout;
  }
}

// FUSE file systems that hold storage are drives; those that hold none are not.
TEST(SelectDrives, FuseFileSystemsWithStorage) {
  const auto table = ReadMountTable(Fixture("fuse"));
  const DriveSelection selection = SelectDrives(*table, FakeFacts());
  std::vector<std::string> targets;
  for (const LinuxDrive& drive : selection.drives) targets.emplace_back(drive.target);
  EXPECT_THAT(targets,
              ElementsAre("/", "/srv/pool", "/home/anna/vault", "/mnt/bucket", "/media/windows"));
}

TEST(SelectDrives, MountPointsWithSpacesAndEscapes) {
  const auto table = ReadMountTable(Fixture("escapes"));
  const DriveSelection selection = SelectDrives(*table, FakeFacts({{"/dev/sdb1", "My Disk"}}));
  EXPECT_THAT(ListOf(selection), ElementsAre(Listed{"/", kDriveFixed, ""},
                                             Listed{"/media/My Disk", kDriveFixed, "My Disk"},
                                             Listed{"/mnt/tab\there", kDriveFixed, ""},
                                             Listed{"/mnt/back\\slash", kDriveFixed, ""}));
}

// Letters are a Windows notion: every file system is a drive, in table order.
TEST(SelectDrives, ListsEveryFileSystem) {
  const auto table = ReadMountTable(Fixture("many"));
  const DriveSelection selection = SelectDrives(*table, FakeFacts());
  std::vector<std::string> targets;
  for (const LinuxDrive& drive : selection.drives) targets.emplace_back(drive.target);
  std::vector<std::string> expected = {"/"};
  for (int i = 0; i < 30; ++i) expected.push_back("/mnt/t" + std::to_string(i));
  EXPECT_EQ(targets, expected);
}

TEST(SelectDrives, KeepsOnlyWhatTheFilterKeeps) {
  const auto table = ReadMountTable(Fixture("escapes"));
  const DriveSelection selection = SelectDrives(*table, FakeFacts(), [](const MountEntry& mount) {
    return mount.target != "/media/My Disk";
  });
  ASSERT_EQ(selection.drives.size(), 3u);
  EXPECT_EQ(selection.drives[1].target, "/mnt/tab\there");
}

// After moves of mounts (the switch-root pattern) children stand before
// their parents in the table; the mount tree still says what a lookup
// reaches: a mount under a covered one is hidden with it.
TEST(CandidateMounts, VisibleFromTheMountTreeWhateverTheOrder) {
  std::vector<std::string> targets;
  const auto table = ReadMountTable(Fixture("moved"));
  for (const CandidateMount& candidate : CandidateMounts(*table)) {
    targets.push_back(candidate.mount->target);
  }
  EXPECT_THAT(targets, ElementsAre("/", "/t/run", "/t/run/live", "/t", "/media"));
}

// Two mounts of one parent on one point (a kernel before tucked mounts
// propagated them so): a lookup reaches the later, and not the earlier nor
// what is mounted inside it.
TEST(CandidateMounts, OfTwoMountsOfOneParentOnOnePointTheLaterIsReached) {
  std::vector<std::string> sources;
  const auto table = ReadMountTable(Fixture("siblings"));
  for (const CandidateMount& candidate : CandidateMounts(*table)) {
    sources.push_back(candidate.mount->source);
  }
  EXPECT_THAT(sources, ElementsAre("/dev/sda2", "second", "inside-second"));
}

// Storage decides, not the source: every type that may hold storage is a
// candidate (to be asked), pseudo types never are; a mount whose lookup
// passes a mount served elsewhere may stall, as may an overlay.
TEST(CandidateMounts, EveryTypeThatMayHoldStorageAndWhichMayStall) {
  std::vector<std::pair<std::string, bool>> candidates;
  const auto table = ReadMountTable(Fixture("storage"));
  for (const CandidateMount& candidate : CandidateMounts(*table)) {
    candidates.emplace_back(candidate.mount->target, candidate.mayStall);
  }
  using Pair = std::pair<std::string, bool>;
  EXPECT_THAT(
      candidates,
      ElementsAre(Pair{"/", false}, Pair{"/mnt/host", false}, Pair{"/media/sf_docs", false},
                  Pair{"/home/anna/Private", false}, Pair{"/mnt/9p", true}, Pair{"/mnt/usb", false},
                  Pair{"/mnt/nothing", true}, Pair{"/mnt/remote", true},
                  Pair{"/mnt/remote/sub", true}, Pair{"/mnt/remote/sub/disk", true},
                  Pair{"/mnt/layers", true}, Pair{"/mnt/locked", false}));
}

TEST(IsNetworkMount, FollowsSourceAndType) {
  const struct {
    MountEntry mount;
    bool network;
  } cases[] = {
      {{"server:/export", "/n", "nfs", "/", 1}, true},
      {{"//nas/share", "/s", "cifs", "/", 1}, true},
      {{"//nas/share", "/s", "ext4", "/", 1}, false},
      {{"host", "/p", "9p", "/", 1}, true},
      {{"user@host:/home", "/h", "fuse.sshfs", "/", 1}, true},
      {{"/dev/sda1", "/", "ext4", "/", 1}, false},
      {{"tmpfs", "/tmp", "tmpfs", "/", 1}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsNetworkMount(c.mount), c.network) << c.mount.source;
}

// A union mount's space is its upper layer's file system's, or without one
// its top lower layer's (whose name may have a colon or a backslash).
TEST(ReadMountTable, ReadsTheLayerAUnionMountTakesItsSpaceFrom) {
  std::map<std::string, std::string> layers;
  const auto table = ReadMountTable(Fixture("union"));
  ASSERT_TRUE(table.has_value());
  for (const MountEntry& mount : *table) {
    layers[mount.target] = mount.unionLayer;
  }
  EXPECT_EQ(layers["/srv/union"], "/srv/data/upper");
  EXPECT_EQ(layers["/srv/readonly"], "/usr");
  EXPECT_EQ(layers["/srv/live"], "/run/upper");
  EXPECT_EQ(layers["/srv/data"], "");
  const auto escaped = ReadMountTable(Fixture("union-escapes"));
  ASSERT_TRUE(escaped.has_value());
  ASSERT_EQ(escaped->size(), 4u);
  // A lower layer is named as given ("\:" a colon), an upper one as it is,
  // and so is one of the layers given one by one ("lowerdir+", as the
  // kernel's newer mount calls give them), colon and all.
  EXPECT_EQ((*escaped)[1].unionLayer, "/srv/a:b\\");
  EXPECT_EQ((*escaped)[2].unionLayer, "/srv/u:p\\x");
  EXPECT_EQ((*escaped)[3].unionLayer, "/srv/a:b,c\\d");
}

// Lines that straddle the reads of a large table, and a last line without
// its newline, are read whole.
TEST(ReadMountTable, ReadsATableLargerThanOneReadLineByLine) {
  char path[] = "/tmp/volarik-mountinfo-XXXXXX";
  const int descriptor = ::mkstemp(path);
  ASSERT_GE(descriptor, 0);
  ::close(descriptor);
  {
    std::ofstream table(path);
    table << "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n";
    for (int i = 0; i < 5000; ++i) {
      table << 100 + i << " 22 0:" << 50 + i << " / /srv/data/" << std::string(i % 37, 'x') << i
            << " rw - tmpfs tmpfs rw,size=" << i << "k\n";
    }
    table << "9999 22 0:9 / /last rw - tmpfs tmpfs rw";
  }
  const auto entries = ReadMountTable(path);
  std::remove(path);
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 5002u);
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ((*entries)[1 + i].target,
              "/srv/data/" + std::string(i % 37, 'x') + std::to_string(i));
    ASSERT_EQ((*entries)[1 + i].id, 100 + i);
  }
  EXPECT_EQ(entries->back().target, "/last");
}

TEST(DecodeUdevEscapes, DecodesHexEscapesOnly) {
  EXPECT_EQ(DecodeUdevEscapes("My\\x20Disk"), "My Disk");
  EXPECT_EQ(DecodeUdevEscapes("a\\x2fb"), "a/b");
  EXPECT_EQ(DecodeUdevEscapes("plain"), "plain");
  EXPECT_EQ(DecodeUdevEscapes("cut\\x2"), "cut\\x2");
  EXPECT_EQ(DecodeUdevEscapes("\\xzz"), "\\xzz");
}

}  // namespace
