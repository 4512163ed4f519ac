#include "platform/linux/mounts/mount_table_calls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "command_run.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

std::string FileText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// What a case's script did, run in a new folder of its own (its working
// directory, "D/" in what it leaves) in a private mount namespace that keeps
// `kept` too: its output and status, and the text of each file it left
// there. The folder goes.
struct CaseRun {
  CommandResult result;
  std::map<std::string, std::string> files;

  // "" for a file it did not leave.
  std::string File(const std::string& name) const {
    const auto found = files.find(name);
    return found != files.end() ? found->second : std::string();
  }
};

CaseRun RunInOwnFolder(const std::string& script, const std::vector<std::string>& kept) {
  char base[] = "/tmp/volarik-calls-XXXXXX";
  const std::string folder = ::mkdtemp(base);
  std::string keep;
  for (const std::string& path : kept) keep += " --keep " + path;
  CaseRun run;
  run.result = RunShell(std::string(VOLARIK_PRIVATE_MOUNTS) + keep + " sh -c '" +
                        Replaced("cd " + folder + " && " + script, "'", "'\\''") + "' 2>&1");
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    if (file.is_regular_file()) {
      run.files[file.path().filename()] = Replaced(FileText(file.path()), folder + "/", "D/");
    }
  }
  std::filesystem::remove_all(folder);
  return run;
}

// The lines of the mounts on D/, without their ids and devices (which the
// two readers' tables compare whole).
std::vector<std::string> LinesOnTheFolder(const std::string& table) {
  std::vector<std::string> lines;
  std::istringstream in(table);
  for (std::string line; std::getline(in, line);) {
    std::size_t start = 0;
    for (int field = 0; field < 3 && start != std::string::npos; ++field) {
      start = line.find(' ', start);
      if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos) continue;
    const std::string rest = line.substr(start);
    if (rest.compare(rest.find(' ') + 1, 2, "D/") == 0) lines.push_back(rest);
  }
  return lines;
}

const std::string kPrint = VOLARIK_MOUNT_TABLE_PRINT;

// The live table asked mount by mount is the one its text gives, entry for
// entry, in a private mount namespace with a mount moved since it was made
// (its place in the table is its making's), mounts on points with a space, a
// tab, a newline and a backslash, a source with a space and one empty, a bind
// of a subfolder whose name has a space, two mounts stacked on one point,
// union mounts with an upper layer and with lower ones only (one with a
// colon), and a FUSE mount with its subtype. Needs root, /dev/fuse and fuse3.
TEST(ReadMountTableByCalls, GivesTheTextTablesEntriesOnHostileMounts) {
  const std::string fileSystem = VOLARIK_STALLING_FS;
  if (::geteuid() != 0 || ::access("/dev/fuse", R_OK) != 0 || fileSystem.empty()) {
    GTEST_SKIP() << "needs root, /dev/fuse and fuse3";
  }
  const CaseRun run = RunInOwnFolder(
      kServersEndWithTheScript +
          "pids= && tab=$(printf \"ta\\tb\") && newline=$(printf \"new\\nline\") && "
          "mkdir \"sp ace\" \"$tab\" \"$newline\" \"back\\\\slash\" a bind st up low ov ro none "
          "live from moved && mount -t tmpfs -o size=1m volarik-moved from && "
          "mount -t tmpfs -o size=1m \"my src\" \"sp ace\" && "
          "mount -t tmpfs -o size=1m \"x\\\\y\" \"$tab\" && "
          "mount -t tmpfs -o size=1m volarik-newline \"$newline\" && "
          "mount -t tmpfs -o size=1m volarik-back \"back\\\\slash\" && "
          "mount -t tmpfs -o size=1m volarik-a a && mkdir \"a/s b\" && "
          "mount --bind \"a/s b\" bind && mount -t tmpfs -o size=1m volarik-under st && "
          "mount -t tmpfs -o size=1m volarik-over st && "
          "mount -t tmpfs -o size=2m volarik-up up && mkdir up/u up/w low/l1 low/l:2 && "
          "mount -t overlay -o \"lowerdir=$PWD/low/l\\:2:$PWD/low/l1,upperdir=$PWD/up/u,"
          "workdir=$PWD/up/w\" volarik-ov ov && "
          "mount -t overlay -o \"lowerdir=$PWD/low/l\\:2:$PWD/low/l1\" volarik-ro ro && "
          "mount -t tmpfs \"\" none && mount --move from moved && echo answer >mode-live || "
          "exit 1; " +
          fileSystem +
          " $PWD/mode-live $PWD/live >/dev/null 2>&1 & pids=\"$pids $!\"; "
          "for t in $(seq 300); do grep -q \" $PWD/live \" /proc/self/mountinfo && break; "
          "sleep 0.1; done; " +
          kPrint + " calls >calls; echo $? >calls.status; " + kPrint +
          " text >text; kill -9 $pids; umount -l live; umount ro ov st st bind a none moved; "
          "umount up \"sp ace\" \"$tab\" \"$newline\" \"back\\\\slash\" && echo unmounted",
      {kPrint, fileSystem});
  if (run.result.status == 77) GTEST_SKIP() << run.result.output;
  if (run.File("calls.status") == "2\n") GTEST_SKIP() << "the kernel's mount calls give no table";
  EXPECT_EQ(run.result.output, "unmounted\n");
  EXPECT_EQ(run.File("calls.status"), "0\n");
  EXPECT_EQ(run.File("calls"), run.File("text"));
  EXPECT_THAT(LinesOnTheFolder(run.File("calls")),
              ElementsAre("/ D/moved tmpfs volarik-moved ", "/ D/sp\\x20ace tmpfs my\\x20src ",
                          "/ D/ta\\x09b tmpfs x\\x5cy ", "/ D/new\\x0aline tmpfs volarik-newline ",
                          "/ D/back\\x5cslash tmpfs volarik-back ", "/ D/a tmpfs volarik-a ",
                          "/s\\x20b D/bind tmpfs volarik-a ", "/ D/st tmpfs volarik-under ",
                          "/ D/st tmpfs volarik-over ", "/ D/up tmpfs volarik-up ",
                          "/ D/ov overlay volarik-ov D/up/u", "/ D/ro overlay volarik-ro D/low/l:2",
                          "/ D/none tmpfs  ", "/ D/live fuse.stalling_fs stalling_fs "));
}

// Where the kernel's mount calls are missing (ENOSYS: an older kernel) or
// refused (EPERM: a container's filter of system calls), the live table is
// read from its text: the same entries the calls give. Needs root.
TEST(ReadMountTable, ReadsTheTextWhereTheMountCallsFail) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
  const std::string without = VOLARIK_WITHOUT_MOUNT_CALLS;
  const std::vector<std::string> refusals = {"ENOSYS listmount", "EPERM listmount",
                                             "ENOSYS statmount", "EPERM statmount"};
  std::string script = "mkdir \"sp ace\" && mount -t tmpfs -o size=1m \"my src\" \"sp ace\" && " +
                       kPrint + " calls >calls; echo $? >calls.status; ";
  for (std::size_t i = 0; i < refusals.size(); ++i) {
    const std::string refused = without + " " + refusals[i] + " " + kPrint;
    const std::string n = std::to_string(i);
    script += refused + " calls >/dev/null; echo $? >refused" + n + "; " + refused + " live >live" +
              n + "; ";
  }
  const CaseRun run =
      RunInOwnFolder(script + "umount \"sp ace\" && echo unmounted", {kPrint, without});
  if (run.result.status == 77) GTEST_SKIP() << run.result.output;
  if (run.File("calls.status") == "2\n") GTEST_SKIP() << "the kernel's mount calls give no table";
  EXPECT_EQ(run.result.output, "unmounted\n");
  EXPECT_THAT(run.File("calls"), HasSubstr(" D/sp\\x20ace tmpfs my\\x20src \n"));
  for (std::size_t i = 0; i < refusals.size(); ++i) {
    EXPECT_EQ(run.File("refused" + std::to_string(i)), "2\n") << refusals[i];
    EXPECT_EQ(run.File("live" + std::to_string(i)), run.File("calls")) << refusals[i];
  }
}

}  // namespace
