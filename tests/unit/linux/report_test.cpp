#include "cli/report.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "command_run.h"
#include "platform/linux/mounts/mount_survey.h"
#include "platform/linux/registry_file.h"
#include "private_mounts.h"
#include "res/volarik_version.h"
#include "shown_name_cases.h"
#include "survey/drive_scan.h"
#include "texts/display_width.h"
#include "texts/utf8.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// In a German locale (the report's language where none is stored) unless
// the command sets one of its own.
CommandResult RunCommand(const std::string& command) {
  return RunShell("LC_ALL= LC_MESSAGES= LANGUAGE= LANG=de_DE.UTF-8 " + command);
}

const std::string kReport = VOLARIK_REPORT;
const std::string kStallingFs = VOLARIK_STALLING_FS;
// Exit status of private_mounts where no namespace can be made.
constexpr int kNoNamespace = 77;

// A shell script in a private mount namespace with only the system's mounts
// beside those it makes (see EnterPrivateMounts), so that nothing else
// mounted on the machine takes a row of its mounts or holds the report.
CommandResult RunWithOwnMounts(const std::string& script, const std::string& options = "") {
  std::string keep = options + " --keep " + kReport;
  if (!kStallingFs.empty()) keep += " --keep " + kStallingFs;
  return RunCommand(std::string(VOLARIK_PRIVATE_MOUNTS) + keep + " sh -c '" +
                    kServersEndWithTheScript + script + "' 2>&1");
}

TEST(ReportCommand, AnswersItsOptions) {
  EXPECT_EQ(RunCommand(kReport + " --help").status, 0);
  EXPECT_THAT(RunCommand(kReport + " --version").output, HasSubstr(VOLARIK_VERSION_TEXT));
  const CommandResult bad = RunCommand(kReport + " --colour 2>&1 >/dev/null");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.output, "volarik-report: unknown option '--colour' (see --help)\n");
}

// A full or closed output is an error with one line on standard error,
// whatever was asked for.
TEST(ReportCommand, AWriteThatFailsIsAnError) {
  const std::string home = "HOME=/nonexistent XDG_CONFIG_HOME= ";
  const std::pair<const char*, const char*> outputs[] = {{">/dev/full", "No space left on device"},
                                                         {">&-", "Bad file descriptor"}};
  for (const char* options : {"--version", "--help", "", "--json"}) {
    for (const auto& [output, reason] : outputs) {
      const CommandResult result =
          RunCommand(home + kReport + " " + options + " 2>&1 " + output + " | cat");
      EXPECT_EQ(result.output, std::string("volarik-report: write error: ") + reason + "\n")
          << options << " " << output;
    }
    const CommandResult status =
        RunCommand(home + kReport + " " + options + " >/dev/full 2>/dev/null");
    EXPECT_EQ(status.status, 1) << options;
  }
}

// A settings file that is no regular file of sane size reads as no settings:
// a FIFO does not hold the report, a link to /dev/zero does not fill its memory.
TEST(ReportCommand, ReadsOnlyASaneSettingsFile) {
  char base[] = "/tmp/volarik-settings-XXXXXX";
  const std::string folder = ::mkdtemp(base);
  ::mkdir((folder + "/volarik").c_str(), 0700);
  const std::string store = folder + "/volarik/registry.reg";
  ASSERT_EQ(::mkfifo(store.c_str(), 0600), 0);
  const std::string run = "XDG_CONFIG_HOME=" + folder + " timeout 20 " + kReport + " --english";
  const CommandResult fifo = RunCommand(run);
  EXPECT_EQ(fifo.status, 0);
  EXPECT_THAT(fifo.output, HasSubstr("total"));
  ::unlink(store.c_str());
  ASSERT_EQ(::symlink("/dev/zero", store.c_str()), 0);
  const CommandResult zero = RunCommand(run);
  EXPECT_EQ(zero.status, 0);
  EXPECT_THAT(zero.output, HasSubstr("total"));
  ::unlink(store.c_str());
  ::rmdir((folder + "/volarik").c_str());
  ::rmdir(folder.c_str());
}

// Colour on a terminal unless NO_COLOR is set to something or TERM is dumb.
TEST(ReportCommand, ColourFollowsNoColorAndTerm) {
  if (::access("/usr/bin/script", X_OK) != 0) GTEST_SKIP() << "needs script(1) for a terminal";
  const auto coloured = [](const std::string& environment) {
    const CommandResult result =
        RunCommand("script -qec '" + environment +
                   " HOME=/nonexistent XDG_CONFIG_HOME= " + kReport + "' /dev/null");
    return result.output.find("\x1b[") != std::string::npos;
  };
  EXPECT_TRUE(coloured("TERM=xterm"));
  EXPECT_TRUE(coloured("TERM=xterm NO_COLOR="));
  EXPECT_FALSE(coloured("TERM=xterm NO_COLOR=1"));
  EXPECT_FALSE(coloured("TERM=dumb"));
}

// The report's JSON after `setup` has mounted file systems under $d, a
// folder of its own, in a private mount namespace that ends with the run;
// the drives under $d by their mount point below it, and whether every
// drive shown is counted in the sums once. Needs root (empty otherwise).
struct NamespaceReport {
  int status = -1;
  std::string output;
  std::map<std::string, nlohmann::json> drives;
  bool sumsCountEveryDrive = false;
  std::int64_t usedPercent = -1;  // of the sums
};

NamespaceReport ReportInANamespace(const std::string& setup) {
  const std::string script =
      "d=$(mktemp -d /tmp/volarik-ns-XXXXXX) && echo \"$d\" && export XDG_RUNTIME_DIR=$d "
      "XDG_CONFIG_HOME=$d && "
      "daemons= && " +
      setup + " && timeout 30 " + kReport +
      " --json; "
      "awk -v d=\"$d/\" \"index(\\$5, d) == 1 { print \\$5 }\" /proc/self/mountinfo | sort -r | "
      "xargs -r -n 1 umount -l 2>/dev/null; for p in $daemons; do kill $p 2>/dev/null; done; rm "
      "-rf \"$d\"";
  NamespaceReport report;
  const CommandResult run = RunWithOwnMounts(script);
  report.status = run.status;
  report.output = run.output;
  const std::size_t newline = report.output.find('\n');
  const std::size_t json = report.output.find('{');
  if (newline == std::string::npos || json == std::string::npos) return report;
  const std::string folder = report.output.substr(0, newline) + "/";
  const auto document = nlohmann::json::parse(report.output.substr(json), nullptr, false);
  if (document.is_discarded()) return report;
  std::int64_t total = 0;
  for (const auto& drive : document["drives"]) {
    const std::string point = drive["mountPoint"];
    if (point.rfind(folder, 0) == 0) report.drives[point.substr(folder.size())] = drive;
    const std::string figure = drive["total"];
    if (figure.find(',') == std::string::npos) total += std::strtoll(figure.c_str(), nullptr, 10);
  }
  const auto& sums = document["sums"];
  report.sumsCountEveryDrive = sums["totalMB"] == total;
  if (total > 0) report.usedPercent = sums["usedMB"].get<std::int64_t>() * 100 / total;
  return report;
}

// A FUSE file system (the test share) on $d/NAME answering as MODE says.
std::string FuseMount(const std::string& name, const std::string& mode) {
  return "mkdir -p $d/" + name + " && echo " + mode + " >$d/" + name + ".mode && (" + kStallingFs +
         " $d/" + name + ".mode $d/" + name + " >/dev/null 2>&1 & echo $! >$d/" + name +
         ".pid) && daemons=\"$daemons $(cat $d/" + name +
         ".pid)\" && for t in $(seq 300); do grep -q \" $d/" + name +
         " \" /proc/self/mountinfo && break; sleep 0.05; done";
}

// Every file system once: forty of them, two stacked on one point, a bind,
// a union mount whose upper layer lies on a listed one, a tmpfs over a
// remote (FUSE) mount and a remote one over a tmpfs; each row counted once
// in the sums.
TEST(ReportCommand, EveryFileSystemOnceInAPrivateNamespace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
  const NamespaceReport report = ReportInANamespace(
      "for i in $(seq 40); do mkdir $d/f$i && mount -t tmpfs -o size=${i}m f$i $d/f$i; done && "
      "mkdir $d/st $d/data $d/again $d/union && "
      "mount -t tmpfs -o size=100m lower $d/st && mount -t tmpfs -o size=300m upper $d/st && "
      "mount -t tmpfs -o size=50m data $d/data && mount --bind $d/data $d/again && "
      "mkdir $d/data/upper $d/data/work $d/data/lower && mount -t overlay -o "
      "lowerdir=$d/data/lower,upperdir=$d/data/upper,workdir=$d/data/work layers $d/union" +
      (kStallingFs.empty() || ::access("/dev/fuse", R_OK) != 0
           ? std::string()
           : " && " + FuseMount("remote", "answer") +
                 " && mount -t tmpfs -o size=10m cover $d/remote && mkdir $d/under && "
                 "mount -t tmpfs -o size=20m local $d/under && " +
                 FuseMount("under", "answer")));
  if (report.status == kNoNamespace) GTEST_SKIP() << report.output;
  std::map<std::string, std::string> totals;
  for (const auto& [point, drive] : report.drives) totals[point] = drive["total"];
  std::map<std::string, std::string> expected = {{"st", "300"}, {"data", "50"}};
  for (int i = 1; i <= 40; ++i) expected["f" + std::to_string(i)] = std::to_string(i);
  if (!kStallingFs.empty() && ::access("/dev/fuse", R_OK) == 0) {
    expected["remote"] = "10";
    expected["under"] = "1024";  // the test share's 1 GiB
  }
  EXPECT_EQ(totals, expected) << report.output;
  EXPECT_TRUE(report.sumsCountEveryDrive) << report.output;
}

// A FUSE file system of 2^72 bytes, half of them free: its figures are
// exact and its used share half, in the row and the sums. Needs root,
// /dev/fuse and fuse3.
TEST(ReportCommand, AFileSystemPastTwoToTheSixtyFourBytesKeepsItsShare) {
  if (::geteuid() != 0 || ::access("/dev/fuse", R_OK) != 0 || kStallingFs.empty()) {
    GTEST_SKIP() << "needs root, /dev/fuse and fuse3";
  }
  const NamespaceReport report = ReportInANamespace(FuseMount("vault", "huge"));
  if (report.status == kNoNamespace) GTEST_SKIP() << report.output;
  ASSERT_EQ(report.drives.count("vault"), 1u) << report.output;
  const auto& vault = report.drives.at("vault");
  EXPECT_EQ(vault["total"], "4503599627370496");
  EXPECT_EQ(vault["used"], "2251799813685248");
  EXPECT_EQ(vault["free"], "2251799813685248");
  EXPECT_EQ(vault["totalBytes"].get<double>(), 0x1p72);
  EXPECT_TRUE(report.sumsCountEveryDrive) << report.output;
  EXPECT_EQ(report.usedPercent, 50) << report.output;
}

// The figures a case's script prints as "word: number" lines.
std::map<std::string, long> FiguresOf(const std::string& output) {
  std::map<std::string, long> figures;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    char word[32] = {};
    long figure = 0;
    char rest = 0;
    if (std::sscanf(line.c_str(), "%31[a-z]: %ld%c", word, &figure, &rest) == 2) {
      figures[word] = figure;
    }
  }
  return figures;
}

// Three FUSE mounts whose daemon keeps every statfs request, as sshfs to a
// gone host does: the report ends and closes its output while they still
// keep them (the daemons are stopped only afterwards; 30 s is how long a
// run may take before it counts as held), and lists them without figures.
// Needs root, /dev/fuse and fuse3.
TEST(ReportCommand, ADeadMountNeverHoldsTheReport) {
  if (::geteuid() != 0 || ::access("/dev/fuse", R_OK) != 0 || kStallingFs.empty()) {
    GTEST_SKIP() << "needs root, /dev/fuse and fuse3";
  }
  const std::string script =
      "d=$(mktemp -d) && export XDG_RUNTIME_DIR=$d && echo dead >$d/mode && pids= && "
      "for i in 1 2 3; do mkdir $d/m$i; " +
      kStallingFs +
      " $d/mode $d/m$i >/dev/null 2>&1 & pids=\"$pids $!\"; done; "
      "for i in 1 2 3; do for t in $(seq 300); do grep -q \" $d/m$i \" /proc/self/mountinfo && "
      "break; sleep 0.1; done; done; "
      "{ timeout 30 " +
      kReport +
      " --english; echo $? >$d/status; } | timeout 30 cat >$d/out; echo output: $?; "
      "echo status: $(cat $d/status); "
      "echo rows: $(grep -c \"$d/m[123] *$\" $d/out); kill -9 $pids; "
      "for i in 1 2 3; do umount -l $d/m$i; done; rm -rf $d";
  const CommandResult result = RunWithOwnMounts(script);
  if (result.status == kNoNamespace) GTEST_SKIP() << result.output;
  const std::map<std::string, long> figures = FiguresOf(result.output);
  const std::map<std::string, long> expected = {{"output", 0}, {"status", 0}, {"rows", 3}};
  EXPECT_EQ(figures, expected) << result.output;
}

// A local mount inside a network mount whose server stopped answering
// every request, lookups included: the report resolves no path of a mount
// itself, so it ends while the server still keeps them (30 s is how long a
// run may take before it counts as held) with every other mount exact, and
// ten runs leave one stuck asker, not ten. Needs root, /dev/fuse and fuse3.
TEST(ReportCommand, AMountInsideADeadOneNeverHoldsTheReport) {
  if (::geteuid() != 0 || ::access("/dev/fuse", R_OK) != 0 || kStallingFs.empty()) {
    GTEST_SKIP() << "needs root, /dev/fuse and fuse3";
  }
  const std::string script =
      "d=$(mktemp -d) && export XDG_RUNTIME_DIR=$d && echo answer >$d/mode && mkdir $d/remote "
      "$d/local && (" +
      kStallingFs +
      " $d/mode $d/remote >/dev/null 2>&1 &) && "
      "for t in $(seq 300); do grep -q \" $d/remote \" /proc/self/mountinfo && break; sleep 0.1; "
      "done; mount -t tmpfs -o size=8m inner $d/remote/share && "
      "mount -t tmpfs -o size=4m local $d/local && echo hung >$d/mode && "
      "timeout 30 " +
      kReport +
      " --english >$d/out; echo status: $?; "
      "echo local: $(grep -c \"^ *tmpfs  *$d/local  *4  *0  *4$\" $d/out); "
      "echo nested: $(grep -c \" tmpfs  *$d/remote/share *$\" $d/out); "
      "for i in $(seq 9); do timeout 30 " +
      kReport +
      " >/dev/null; done; "
      // The askers of this case are those with its runtime directory.
      "n=0; for p in $(pgrep -x volarik-asker); do tr \"\\0\" \"\\n\" </proc/$p/environ "
      "2>/dev/null | grep -qx \"XDG_RUNTIME_DIR=$d\" && n=$((n+1)); done; echo askers: $n; "
      "pkill -KILL -f \"stalling_fs $d/mode\"; umount -l $d/remote; umount $d/local; rm -rf $d";
  const CommandResult result = RunWithOwnMounts(script);
  if (result.status == kNoNamespace) GTEST_SKIP() << result.output;
  const std::map<std::string, long> expected = {
      {"status", 0}, {"local", 1}, {"nested", 1}, {"askers", 1}};
  EXPECT_EQ(FiguresOf(result.output), expected) << result.output;
}

// A case's script over FUSE mounts of its own in a private namespace: `fuse
// NAME MODE` mounts one at $d/NAME whose mode is in $d/NAME.mode (see
// stalling_fs.c), `later` notes the processes alive, `asked NAME` counts
// the calls it has kept of processes started since (a call of an earlier
// one, recorded whenever the daemon gets to it, is not counted), and
// `askers` counts the askers of the case still alive (those with its runtime
// folder, or one in it). The daemons are stopped afterwards, and with them
// every call they keep. Its claims are its own: no other case's asker holds
// one of them, or the mark.
CommandResult RunOverFuseMounts(const std::string& body) {
  const std::string script =
      "d=$(mktemp -d) && export XDG_RUNTIME_DIR=$d && pids= && "
      "fuse() { echo $2 >$d/$1.mode; mkdir -p $d/$1; " +
      kStallingFs +
      " $d/$1.mode $d/$1 >/dev/null 2>&1 & pids=\"$pids $!\"; "
      "for t in $(seq 300); do grep -q \" $d/$1 \" /proc/self/mountinfo && return; sleep 0.1; "
      "done; }; "
      "askers() { n=0; for p in $(pgrep -x volarik-asker); do tr \"\\0\" \"\\n\" "
      "</proc/$p/environ 2>/dev/null | grep -qx -e \"XDG_RUNTIME_DIR=$d\" "
      "-e \"XDG_RUNTIME_DIR=$d/.*\" && n=$((n+1)); done; echo $n; }; "
      "later() { ls /proc | grep -x \"[0-9]*\" >$d/earlier; }; "
      "asked() { cat $d/$1.mode.held 2>/dev/null | grep -cvxFf $d/earlier; }; " +
      body +
      "; kill -9 $pids; for m in $(grep -o \" $d/[^ ]*\" /proc/self/mountinfo); do umount -l $m; "
      "done; rm -rf $d";
  return RunWithOwnMounts(script, " --own-network");
}

bool CanMountFuse() {
  return ::geteuid() == 0 && ::access("/dev/fuse", R_OK) == 0 && !kStallingFs.empty();
}

// Thirty runs started together beside one dead mount: one of them claims it
// before it waits, the others see the claim, and one stuck asker is left.
TEST(ReportCommand, RunsStartedTogetherLeaveOneStuckAsker) {
  if (!CanMountFuse()) GTEST_SKIP() << "needs root, /dev/fuse and fuse3";
  const CommandResult result = RunOverFuseMounts(
      "fuse dead dead; runs=; for i in $(seq 30); do timeout 30 " + kReport +
      " >$d/out$i & runs=\"$runs $!\"; done; wait $runs; "
      "echo listed: $(cat $d/out* | grep -c \" $d/dead *$\"); echo askers: $(askers)");
  if (result.status == kNoNamespace) GTEST_SKIP() << result.output;
  const std::map<std::string, long> expected = {{"listed", 30}, {"askers", 1}};
  EXPECT_EQ(FiguresOf(result.output), expected) << result.output;
}

// A path run on a dead mount, then thirty runs at once, half of them asking
// a path on it or on its bind, in every form of the report, on a mount known
// to stall (FUSE) and one not known to (its type in the table each run reads
// is ext4): a path's lookup is a call on the mount it reaches, claimed as the
// table runs claim it, so one stuck asker is left between table and path
// runs, and later runs of either kind make no new call on it.
TEST(ReportCommand, TableAndPathRunsTogetherLeaveOneStuckAsker) {
  if (!CanMountFuse()) GTEST_SKIP() << "needs root, /dev/fuse and fuse3";
  struct Case {
    const char* type;
    const char* table;  // put over the table each run reads
  };
  const Case cases[] = {
      {"fuse.stalling_fs", ""},
      {"ext4", "mount --bind $d/table /proc/\\$\\$/mountinfo && "},
  };
  for (const Case& c : cases) {
    const std::string report =
        "timeout 30 sh -c \"" + std::string(c.table) + "exec " + kReport + " \\$*\" -- ";
    const CommandResult result = RunOverFuseMounts(
        "fuse dead hung; mkdir $d/again && mount --bind $d/dead $d/again && "
        "sed \"s| - fuse[^ ]* [^ ]* | - ext4 /dev/vdz9 |\" /proc/self/mountinfo >$d/table; " +
        report + "$d/again/sub >$d/out0 2>/dev/null; set -- \"\" --json \"-t " + c.type +
        "\" --english; runs=; for i in $(seq 30); do o=$(eval echo \\${$((i % 4 + 1))}); "
        "p=; [ $((i % 3)) = 1 ] && p=$d/dead/sub; [ $((i % 3)) = 2 ] && p=$d/again/sub; " +
        report +
        "$o $p >$d/out$i 2>/dev/null & runs=\"$runs $!\"; done; wait $runs; "
        "echo askers: $(askers); later; " +
        report + "$d/dead/sub >$d/outp; " + report +
        ">$d/outt; echo asked: $(asked dead); echo left: $(askers); "
        "echo listed: $(grep -l -e \"$d/dead\" -e \"$d/again\" $d/out* | wc -l)");
    if (result.status == kNoNamespace) GTEST_SKIP() << result.output;
    const std::map<std::string, long> expected = {
        {"askers", 1}, {"asked", 0}, {"left", 1}, {"listed", 33}};
    EXPECT_EQ(FiguresOf(result.output), expected) << c.type << "\n" << result.output;
  }
}

// A mount that answers late, asked beside a dead one, is shown as soon as
// its own call has returned, while the dead one's asker still waits; a
// mount put in the place of a stuck one is asked afresh.
TEST(ReportCommand, OnlyAMountsOwnOutstandingCallKeepsItFromBeingAsked) {
  if (!CanMountFuse()) GTEST_SKIP() << "needs root, /dev/fuse and fuse3";
  const std::string report = "timeout 30 " + kReport;
  const CommandResult result = RunOverFuseMounts(
      "fuse dead dead; fuse slow slow; fuse gone dead; " + report +
      " >$d/first; echo answer >$d/slow.mode; "
      // Its call returns five seconds after it began; 30 s is how long it
      // may take before it counts as held.
      "for t in $(seq 100); do " +
      report +
      " >$d/later; grep -q \" $d/slow  *1024  *768  *256$\" $d/later && break; sleep 0.3; done; "
      "umount -l $d/gone && mount -t tmpfs -o size=4m swap $d/gone && " +
      report +
      " >$d/last; "
      "echo first: $(grep -c \" $d/[a-z]* *$\" $d/first); "
      "echo slow: $(grep -c \" $d/slow  *1024  *768  *256$\" $d/later); "
      "echo dead: $(grep -c \" $d/dead *$\" $d/last); "
      "echo replaced: $(grep -c \"^ *tmpfs  *$d/gone  *4  *0  *4$\" $d/last); "
      "echo askers: $(askers)");
  if (result.status == kNoNamespace) GTEST_SKIP() << result.output;
  const std::map<std::string, long> expected = {
      {"first", 3}, {"slow", 1}, {"dead", 1}, {"replaced", 1}, {"askers", 1}};
  EXPECT_EQ(FiguresOf(result.output), expected) << result.output;
}

// A home folder (and a runtime folder) on a server that stopped answering
// every request: the report reads its settings under its deadline, ends
// with its table in the default language and says so. Thirty runs at once
// leave one stuck asker between them, which holds the read and the mount's
// call; a later run asks nothing there, says the same and leaves none.
TEST(ReportCommand, AHomeOnADeadServerGivesTheDefaultsAndSaysSo) {
  if (!CanMountFuse()) GTEST_SKIP() << "needs root, /dev/fuse and fuse3";
  const std::string run =
      "HOME=$d/home/share XDG_CONFIG_HOME= XDG_RUNTIME_DIR=$d/home/share/run timeout 30 " +
      kReport + " >$d/out$i 2>$d/err$i; echo $? >$d/status$i";
  const CommandResult result = RunOverFuseMounts(
      "fuse home hung; runs=; for i in $(seq 30); do (" + run +
      ") & runs=\"$runs $!\"; done; wait $runs; echo askers: $(askers); later; i=later; " + run +
      "; echo asked: $(asked home); echo left: $(askers); "
      "echo status: $(cat $d/status* | sort -u); "
      "echo table: $(cat $d/out* | grep -c \"^belegt \\[\"); "
      "echo said: $(cat $d/err* | grep -cx \"volarik-report: cannot read the settings: "
      "$d/home/share/.config/volarik/registry.reg: its file system does not answer; the "
      "default settings are used\"); echo lines: $(cat $d/err* | wc -l)");
  if (result.status == kNoNamespace) GTEST_SKIP() << result.output;
  const std::map<std::string, long> expected = {{"askers", 1}, {"asked", 0},  {"left", 1},
                                                {"status", 0}, {"table", 31}, {"said", 31},
                                                {"lines", 31}};
  EXPECT_EQ(FiguresOf(result.output), expected) << result.output;
}

// A home on a bind of a dead server's folder elsewhere, after a run whose
// home is on the server itself: the settings' read is a call on the server's
// mount, whose call of the first run still waits, so it asks the server
// nothing and leaves no asker of its own. A link is not read by the report
// itself (a look there has no deadline): the first run through a link onto
// the server asks it under that name's own claim and leaves one asker more,
// which holds the next run through it. Each run ends with its table in the
// default language and says so, naming the settings by its own home.
TEST(ReportCommand, AHomeOnABindOrThroughALinkOntoADeadServerAddsAtMostOneAsker) {
  if (!CanMountFuse()) GTEST_SKIP() << "needs root, /dev/fuse and fuse3";
  const std::string run =
      "XDG_CONFIG_HOME= timeout 30 " + kReport + " >$d/out$h 2>$d/err$h; echo $? >$d/status$h";
  std::string said;
  for (const char* home : {"home/share", "link", "bound", "link"}) {
    said += " -e \"volarik-report: cannot read the settings: $d/" + std::string(home) +
            "/.config/volarik/registry.reg: its file system does not answer; the default settings "
            "are used\"";
  }
  const CommandResult result = RunOverFuseMounts(
      "fuse home answer; mkdir $d/bound && mount --bind $d/home/share $d/bound && "
      "ln -s $d/home/share $d/link && echo hung >$d/home.mode; h=server; HOME=$d/home/share " +
      run + "; echo first: $(askers); later; for h in bound link; do HOME=$d/$h " + run +
      "; done; h=link2; HOME=$d/link " + run +
      "; echo asked: $(asked home); echo left: $(askers); "
      "echo status: $(cat $d/status* | sort -u); "
      "echo table: $(cat $d/out* | grep -c \"^belegt \\[\"); "
      "echo said: $(cat $d/err* | grep -cx" +
      said + "); echo lines: $(cat $d/err* | wc -l)");
  if (result.status == kNoNamespace) GTEST_SKIP() << result.output;
  const std::map<std::string, long> expected = {{"first", 1},  {"asked", 1}, {"left", 2},
                                                {"status", 0}, {"table", 4}, {"said", 4},
                                                {"lines", 4}};
  EXPECT_EQ(FiguresOf(result.output), expected) << result.output;
}

// A home behind a chain of links onto a server that stopped answering: 40
// links, as many as a lookup follows, reach the server, whose file system is
// said not to answer; one more and the lookup fails before it reaches the
// server, so the report looks nothing up there either: it ends at once and
// says why its settings cannot be read.
TEST(ReportCommand, AHomeBehindAChainOfLinksOntoADeadServerEndsAtOnce) {
  if (!CanMountFuse()) GTEST_SKIP() << "needs root, /dev/fuse and fuse3";
  const std::string run =
      "XDG_CONFIG_HOME= timeout 30 " + kReport + " >$d/out$h 2>$d/err$h; echo $? >$d/status$h";
  const CommandResult result = RunOverFuseMounts(
      "fuse home hung; ln -s $d/home/share $d/l41; for i in $(seq 40); do "
      "ln -s $d/l$((i + 1)) $d/l$i; done; h=2; HOME=$d/l2 " +
      run + "; h=1; (HOME=$d/l1 " + run +
      ") & r=$!; for t in $(seq 300); do [ -e $d/status1 ] && break; sleep 0.1; done; "
      // A run still held is let go by its server's end.
      "[ -e $d/status1 ] || kill -9 $pids; wait $r; echo status: $(cat $d/status* | sort -u); "
      "echo table: $(cat $d/out* | grep -c \"^belegt \\[\"); "
      "echo server: $(grep -cx \"volarik-report: cannot read the settings: $d/l2/.config/volarik/"
      "registry.reg: its file system does not answer; the default settings are used\" $d/err2); "
      "echo links: $(grep -cx \"volarik-report: cannot read the settings: $d/l1/.config/volarik/"
      "registry.reg: Too many levels of symbolic links\" $d/err1); "
      "echo lines: $(cat $d/err* | wc -l)");
  if (result.status == kNoNamespace) GTEST_SKIP() << result.output;
  const std::map<std::string, long> expected = {
      {"status", 0}, {"table", 2}, {"server", 1}, {"links", 1}, {"lines", 2}};
  EXPECT_EQ(FiguresOf(result.output), expected) << result.output;
}

// A mount of a type not known to stall whose server stopped answering (its
// type as the table gives it is not one that may stall): ten runs at once
// ask it, the first to find its call overdue claims it, the others find the
// claim and leave their calls to it, so one stuck asker is left; a later run
// claims every mount first and does not ask it again. Every run lists it.
TEST(ReportCommand, RunsTogetherLeaveOneAskerForAMountNotKnownToStall) {
  if (!CanMountFuse()) GTEST_SKIP() << "needs root, /dev/fuse and fuse3";
  // Each run reads a table where the dead mount is an ext4 one.
  const std::string run =
      "timeout 30 sh -c \"mount --bind $d/table /proc/\\$\\$/mountinfo && exec " + kReport +
      "\" >$d/out$i";
  const CommandResult result = RunOverFuseMounts(
      "fuse dead dead; sed \"\\| $d/dead |s| - fuse[^ ]* [^ ]* | - ext4 /dev/vdz9 |\" "
      "/proc/self/mountinfo >$d/table; runs=; for i in $(seq 10); do " +
      run + " & runs=\"$runs $!\"; done; wait $runs; echo askers: $(askers); h=$(held dead); " +
      "i=later; " + run +
      "; echo asked: $(($(held dead) - h)); echo left: $(askers); "
      "echo listed: $(cat $d/out* | grep -c \" ext4  *$d/dead *$\")");
  if (result.status == kNoNamespace) GTEST_SKIP() << result.output;
  const std::map<std::string, long> expected = {
      {"askers", 1}, {"asked", 0}, {"left", 1}, {"listed", 11}};
  EXPECT_EQ(FiguresOf(result.output), expected) << result.output;
}

// A home on a mount not known to stall whose server stopped answering every
// request: one whose type in the table the run reads is ext4, and one of a
// type left out of the list (a desktop's FUSE gateway to other servers).
// The settings' read waits no longer than the report's deadline, and the
// report ends with its table in the default language and says so.
TEST(ReportCommand, AHomeOnADeadMountNotKnownToStallGivesTheDefaults) {
  if (!CanMountFuse()) GTEST_SKIP() << "needs root, /dev/fuse and fuse3";
  struct Case {
    const char* name;
    std::string mounted;  // the home's server, mounted at $d/home
    const char* table;    // put over the table the run reads
  };
  const Case cases[] = {
      {"ext4 in the table",
       "fuse home hung; sed \"\\| $d/home |s| - fuse[^ ]* [^ ]* | - ext4 /dev/vdz9 |\" "
       "/proc/self/mountinfo >$d/table; ",
       "mount --bind $d/table /proc/\\$\\$/mountinfo && "},
      {"a type left out",
       "echo hung >$d/home.mode; mkdir $d/home; " + kStallingFs +
           " $d/home.mode $d/home -o subtype=gvfsd-fuse >/dev/null 2>&1 & pids=\"$pids $!\"; "
           "for t in $(seq 300); do grep -q \" $d/home \" /proc/self/mountinfo && break; "
           "sleep 0.1; done; ",
       ""},
  };
  for (const Case& c : cases) {
    const CommandResult result = RunOverFuseMounts(
        c.mounted + "(HOME=$d/home/share XDG_CONFIG_HOME= timeout 30 sh -c \"" + c.table + "exec " +
        kReport +
        "\" >$d/out 2>$d/err; echo $? >$d/status) & r=$!; for t in $(seq 300); do "
        "[ -e $d/status ] && break; sleep 0.1; done; "
        // A run still held is let go by its server's end.
        "[ -e $d/status ] || kill -9 $pids; wait $r; echo status: $(cat $d/status); "
        "echo table: $(grep -c \"^belegt \\[\" $d/out); "
        "echo said: $(grep -cx \"volarik-report: cannot read the settings: "
        "$d/home/share/.config/volarik/registry.reg: its file system does not answer; the "
        "default settings are used\" $d/err)");
    if (result.status == kNoNamespace) GTEST_SKIP() << result.output;
    const std::map<std::string, long> expected = {{"status", 0}, {"table", 1}, {"said", 1}};
    EXPECT_EQ(FiguresOf(result.output), expected) << c.name << "\n" << result.output;
  }
}

// Two askers hold late claims on dead mounts of a type not known to stall,
// and the one that marked them ends first (its server is gone) while the
// other cannot run: later runs still claim every mount first, so none asks
// the other's mount again and no asker is added to its one.
TEST(ReportCommand, TheMarkOfLateClaimsOutlivesTheAskerThatMadeIt) {
  if (!CanMountFuse()) GTEST_SKIP() << "needs root, /dev/fuse and fuse3";
  const std::string run =
      "timeout 30 sh -c \"mount --bind $d/table /proc/\\$\\$/mountinfo && exec " + kReport +
      " \\$*\" -- ";
  const CommandResult result = RunOverFuseMounts(
      "fuse first hung; f=${pids##* }; fuse dead hung; "
      "sed \"s| - fuse[^ ]* [^ ]* | - ext4 /dev/vdz9 |\" /proc/self/mountinfo >$d/table; "
      "mine() { for p in $(pgrep -x volarik-asker); do tr \"\\0\" \"\\n\" 2>/dev/null "
      "</proc/$p/environ | grep -qx \"XDG_RUNTIME_DIR=$d\" && echo $p; done; }; " +
      run + "$d/first/sub >/dev/null 2>&1; a=$(mine); " + run +
      "$d/dead/sub >/dev/null 2>&1; b=$(mine | grep -vx \"$a\"); pids=\"$pids $b\"; "
      // Until the second holds the mark too (bounded): its holder answers
      // within a second.
      "m=$(grep \" 00010000 .* @volarik/$(id -u)/late$\" /proc/net/unix | tr -s \" \" | "
      "cut -d\" \" -f7); for t in $(seq 200); do ls -l /proc/$b/fd 2>/dev/null | "
      "grep -q \"socket:\\[$m\\]\" && break; sleep 0.1; done; "
      "kill -STOP $b; kill -9 $f; for t in $(seq 200); do [ $(askers) = 1 ] && break; sleep 0.1; "
      "done; h=$(held dead); runs=; for i in $(seq 10); do p=; [ $((i % 2)) = 1 ] && "
      "p=$d/dead/sub; " +
      run +
      "$p >$d/out$i 2>/dev/null & runs=\"$runs $!\"; done; wait $runs; "
      "echo asked: $(($(held dead) - h)); echo askers: $(askers); kill -CONT $b; "
      "echo listed: $(grep -l \"$d/dead\" $d/out* | wc -l)");
  if (result.status == kNoNamespace) GTEST_SKIP() << result.output;
  const std::map<std::string, long> expected = {{"asked", 0}, {"askers", 1}, {"listed", 10}};
  EXPECT_EQ(FiguresOf(result.output), expected) << result.output;
}

// Where no asker can be had (a user at the limit of processes; so few
// descriptors that none is left above the asker's own to hand it), the
// report says why, and so of the settings, shows every mount without figures
// and fails. The limit of processes needs root to run as another user.
TEST(ReportCommand, NoAskerToBeHadIsSaidAndFails) {
  struct Case {
    const char* limit;
    const char* reason;  // of the asking, and of the settings
  };
  const Case cases[] = {
      {"setpriv --reuid=65534 --regid=65534 --clear-groups prlimit --nproc=1:1 --",
       "cannot start the asker: Resource temporarily unavailable"},
      {"prlimit --nofile=5", "cannot prepare the asking: Too many open files"},
      {"prlimit --nofile=6", "cannot prepare the asking: Too many open files"},
  };
  if (::access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "needs prlimit";
  for (const Case& c : cases) {
    if (std::string(c.limit).rfind("setpriv", 0) == 0 &&
        (::geteuid() != 0 || ::access("/usr/bin/setpriv", X_OK) != 0)) {
      continue;
    }
    const std::string reason = std::string(c.reason).substr(std::string(c.reason).find(": ") + 2);
    // (A sanitizer build's leak check needs a thread of its own at the end.)
    const CommandResult result = RunCommand(
        std::string(c.limit) +
        " env ASAN_OPTIONS=detect_leaks=0 HOME=/nonexistent "
        "XDG_CONFIG_HOME= " +
        kReport +
        " --english 2>&1 >/tmp/volarik-unasked-$$; echo status: $?; "
        "echo root: $(grep -c \" /$\" /tmp/volarik-unasked-$$); rm /tmp/volarik-unasked-$$");
    EXPECT_EQ(result.output,
              std::string("volarik-report: ") + c.reason +
                  "\nvolarik-report: cannot read the settings: "
                  "/nonexistent/.config/volarik/registry.reg: no asker could read it (" +
                  reason + "); the default settings are used\nstatus: 1\nroot: 1\n")
        << c.limit;
  }
}

// Without a readable mount table there is nothing to report: an error, not
// an empty table. Needs root for a private mount namespace.
TEST(ReportCommand, AnUnreadableMountTableIsAnError) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
  // (A sanitizer build cannot look for leaks without /proc, and says so.)
  const CommandResult result = RunCommand(
      "unshare -m --propagation private sh -c 'mount -t tmpfs none /proc && "
      "ASAN_OPTIONS=detect_leaks=0 exec " +
      kReport + "' 2>&1");
  if (result.output.find("unshare") != std::string::npos) GTEST_SKIP() << result.output;
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.output,
              HasSubstr("volarik-report: cannot read the mount table (/proc/self/mountinfo)\n"));
}

// A mount table with no file system to show (the kernel's line for /proc
// alone, put over the report's own table) is an error with its line, in
// text and JSON alike. Needs root for a private mount namespace.
TEST(ReportCommand, NoFileSystemAtAllIsAnError) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
  for (const char* options : {"", " --json"}) {
    const CommandResult result = RunWithOwnMounts(
        "t=$(mktemp /tmp/volarik-table-XXXXXX) && grep \" /proc \" /proc/self/mountinfo >$t && "
        "mount --bind $t /proc/$$/mountinfo && rm $t && XDG_CONFIG_HOME=/nonexistent exec " +
        kReport + options);
    if (result.status == kNoNamespace) GTEST_SKIP() << result.output;
    EXPECT_EQ(result.status, 1) << options;
    EXPECT_EQ(result.output, "volarik-report: no file system to show\n") << options;
  }
}

// A settings file that cannot be read is said on standard error; the table
// still comes, with the options' defaults.
TEST(ReportCommand, SaysWhenTheSettingsCannotBeRead) {
  char base[] = "/tmp/volarik-settings-XXXXXX";
  const std::string folder = ::mkdtemp(base);
  const std::string store = folder + "/volarik/registry.reg";
  ASSERT_EQ(::mkdir((folder + "/volarik").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(store.c_str(), 0700), 0);  // a folder where the file should be
  const CommandResult errors =
      RunCommand("XDG_CONFIG_HOME=" + folder + " " + kReport + " --english 2>&1 >/dev/null");
  const CommandResult table =
      RunCommand("XDG_CONFIG_HOME=" + folder + " " + kReport + " 2>/dev/null");
  ::rmdir(store.c_str());
  ::rmdir((folder + "/volarik").c_str());
  ::rmdir(folder.c_str());
  EXPECT_EQ(errors.status, 0);
  EXPECT_THAT(errors.output,
              testing::StartsWith("volarik-report: cannot read the settings: " + store + ": "));
  EXPECT_EQ(std::count(errors.output.begin(), errors.output.end(), '\n'), 1) << errors.output;
  EXPECT_THAT(table.output, HasSubstr("insg."));
}

TEST(ReportCommand, PrintsPlainTextWhenNotATerminalAndHeadersInTheChosenLanguage) {
  const std::string home = "HOME=/nonexistent XDG_CONFIG_HOME= ";
  const CommandResult german = RunCommand(home + kReport);
  EXPECT_EQ(german.status, 0);
  EXPECT_THAT(german.output, HasSubstr("insg."));
  EXPECT_THAT(german.output, Not(HasSubstr("\x1b[")));
  EXPECT_THAT(german.output, HasSubstr("belegt ["));
  const CommandResult english = RunCommand(home + kReport + " --english");
  EXPECT_THAT(english.output, HasSubstr("total"));
  EXPECT_THAT(english.output, HasSubstr("used ["));
  // With no language stored, any other locale's is English.
  for (const char* locale : {"LANG=en_US.UTF-8 ", "LANG=C ", "LANG= "}) {
    EXPECT_THAT(RunCommand(home + locale + kReport).output, HasSubstr("used [")) << locale;
  }
  EXPECT_THAT(RunCommand(home + kReport + " --json").output, HasSubstr("\"drives\": ["));
}

// A stored language wins over the locale's.
TEST(ReportCommand, AStoredLanguageWinsOverTheLocale) {
  char folder[] = "/tmp/volarik-language.XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string config = std::string(folder) + "/volarik";
  ::mkdir(config.c_str(), 0700);
  const std::string file = config + "/registry.reg";
  std::ofstream(file, std::ios::binary)
      << "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Merrow Software\\Volarik]\n"
         "\"sprache\"=hex(1):64,65,75,74,73,63,68,00,00,00,00\n";
  const std::string run = std::string("XDG_CONFIG_HOME=") + folder + " LANG=en_US.UTF-8 " + kReport;
  EXPECT_THAT(RunCommand(run).output, HasSubstr("belegt ["));
  std::remove(file.c_str());
  ::rmdir(config.c_str());
  ::rmdir(folder);
}

// The whole text of the report, its pieces one after the other.
std::string FormatTextReport(const TableRecorder& table, const UsageTotals& totals,
                             Language language, const ReportStyle& style) {
  std::string text;
  WriteTextReport(table, totals, language, style,
                  [&text](const std::string& piece) { text += piece; });
  return text;
}

TEST(FormatTextReport, AlignsTheColumnsWhateverTheirWidths) {
  TableRecorder table;
  table.InsertRow(0, "Urlaubsfotos \xC3\xBC", DriveImage::Fixed);
  for (int column = 1; column < 6; ++column) table.SetCell(0, column, std::string(column, 'x'));
  table.SetCell(0, 2, "/media/a very long mount point");
  table.InsertRow(1, "", DriveImage::Fixed);
  table.SetCell(1, 3, "12345678");
  table.InsertRow(2, " ", DriveImage::Sum);
  const std::string report = FormatTextReport(table, {1000, 250}, Language::English, {false, 20});
  std::istringstream lines(report);
  std::string header, first, second;
  std::getline(lines, header);
  std::getline(lines, first);
  std::getline(lines, second);
  // The figure columns end where their headers end.
  EXPECT_EQ(DisplayWidth(first.substr(0, first.find("xxx") + 3)),
            DisplayWidth(header.substr(0, header.find("total") + 5)));
  EXPECT_EQ(DisplayWidth(second.substr(0, second.find("12345678") + 8)),
            DisplayWidth(header.substr(0, header.find("total") + 5)));
  EXPECT_EQ(DisplayWidth(first.substr(0, first.find("/media"))),
            DisplayWidth(header.substr(0, header.find("Dr"))));
  EXPECT_THAT(report, HasSubstr("used [#####---------------] 25 %"));
}

// The text of thousands of drives comes in pieces of whole lines, none of
// them the whole text, and they make the table.
TEST(FormatTextReport, ComesInPiecesOfWholeLines) {
  TableRecorder table;
  constexpr int kRows = 3000;
  for (int row = 0; row < kRows; ++row) {
    table.InsertRow(row, "", DriveImage::Fixed);
    table.SetCell(row, 2, "/srv/mount/" + std::to_string(row));
  }
  table.InsertRow(kRows, " ", DriveImage::Sum);
  std::vector<std::string> pieces;
  WriteTextReport(table, {1, 0}, Language::English, {false, 4},
                  [&pieces](const std::string& piece) { pieces.push_back(piece); });
  std::string text;
  for (const std::string& piece : pieces) text += piece;
  for (const std::string& piece : pieces) {
    EXPECT_EQ(piece.back(), '\n');
    EXPECT_LT(piece.size(), text.size() / 2);
  }
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "Name  Format  Dr               total  used  free");
  for (int row = 0; row < kRows; ++row) {
    std::getline(lines, line);
    EXPECT_EQ(line, "              /srv/mount/" + std::to_string(row)) << row;
  }
  EXPECT_TRUE(text.ends_with("\n\nused [----] 0 %\n")) << text.substr(text.size() - 40);
}

// A line longer than a piece's room (a mount point of 100,000 characters)
// comes whole in a piece of its own, and the lines around it in theirs.
TEST(FormatTextReport, ALineLongerThanAPieceComesWhole) {
  const std::string longMount = "/srv/" + std::string(100000, 'x');
  TableRecorder table;
  table.InsertRow(0, "", DriveImage::Fixed);
  table.SetCell(0, 2, longMount);
  table.InsertRow(1, "", DriveImage::Fixed);
  table.SetCell(1, 2, "/srv/b");
  table.InsertRow(2, " ", DriveImage::Sum);
  std::vector<std::string> pieces;
  WriteTextReport(table, {1, 0}, Language::English, {false, 4},
                  [&pieces](const std::string& piece) { pieces.push_back(piece); });
  for (const std::string& piece : pieces) EXPECT_EQ(piece.back(), '\n');
  const std::string pad(longMount.size() - 2, ' ');
  EXPECT_THAT(pieces, ElementsAre("Name  Format  Dr" + pad + "  total  used  free\n",
                                  "              " + longMount + "\n",
                                  "              /srv/b\n\n\nused [----] 0 %\n"));
}

// A row with an emoji, CJK or fullwidth label lines up with the others.
TEST(FormatTextReport, AlignsWideAndCombiningCharactersByTheirCells) {
  const std::pair<std::string, std::size_t> names[] = {
      {"plain", 5},
      {"\xF0\x9F\x98\x80 Fotos", 8},                // an emoji and five letters
      {"\xE6\x97\xA5\xE6\x9C\xAC", 4},              // two CJK characters
      {"\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3", 6},  // fullwidth A, B and C
      {"Cafe\xCC\x81", 4},                          // a combining acute accent
  };
  TableRecorder table;
  int row = 0;
  for (const auto& [name, cells] : names) {
    table.InsertRow(row, name, DriveImage::Fixed);
    table.SetCell(row++, 1, "ext4");
  }
  table.InsertRow(row, " ", DriveImage::Sum);
  const std::string report = FormatTextReport(table, {1, 0}, Language::English, {false, 4});
  std::istringstream lines(report);
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "Name      Format  Dr  total  used  free");
  for (const auto& [name, cells] : names) {
    std::getline(lines, line);
    EXPECT_EQ(line, name + std::string(8 - cells + 2, ' ') + "ext4") << name;
  }
}

// Names reach the terminal escaped: no sequence, tab or line break of a
// mount point or label acts on it.
TEST(FormatTextReport, ShowsControlCharactersEscaped) {
  TableRecorder table;
  table.InsertRow(0, "Label\x1b]0;pwned\x07", DriveImage::Fixed);
  table.SetCell(0, 2,
                "/media/a\tb\nc\xC2\x9B"
                "31m");
  table.SetCell(0, 3, "1");
  table.InsertRow(1, " ", DriveImage::Sum);
  const std::string report = FormatTextReport(table, {1, 0}, Language::English, {false, 4});
  EXPECT_THAT(report, HasSubstr("Label\\033]0;pwned\\007"));
  EXPECT_THAT(report, HasSubstr("/media/a\\tb\\nc\\302\\23331m"));
  EXPECT_EQ(report.find('\x1b'), std::string::npos);
  EXPECT_EQ(report.find('\t'), std::string::npos);
  // Header, two rows, the empty line and the bar: no row is split.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 5);
}

// Every name reaches the table as the lists show it.
TEST(FormatTextReport, EscapesEveryControlAndInvisibleMarkAndNoLetter) {
  for (const auto& [name, shown] : kShownNameCases) {
    TableRecorder table;
    table.InsertRow(0, name, DriveImage::Fixed);
    table.InsertRow(1, " ", DriveImage::Sum);
    const std::string report = FormatTextReport(table, {1, 0}, Language::English, {false, 4});
    const std::size_t row = report.find('\n') + 1;
    EXPECT_EQ(report.substr(row, report.find_first_of(" \n", row) - row), shown) << name;
  }
  TableRecorder table;
  table.InsertRow(0, "A\\tB", DriveImage::Fixed);
  table.InsertRow(1, " ", DriveImage::Sum);
  EXPECT_THAT(FormatTextReport(table, {1, 0}, Language::English, {false, 4}),
              HasSubstr("\nA\\\\tB\n"));  // a backslash, not a tab
}

TEST(FormatTextReport, DrawsTheBarInColourOnATerminal) {
  TableRecorder table;
  table.InsertRow(0, " ", DriveImage::Sum);
  const std::string report = FormatTextReport(table, {100, 50}, Language::German, {true, 10});
  EXPECT_THAT(report, HasSubstr("belegt \x1b[41m     \x1b[42m     \x1b[0m 50 %"));
  EXPECT_THAT(FormatTextReport(table, {0, 0}, Language::German, {false, 4}),
              HasSubstr("[----] 0 %"));
}

struct DfFigures {
  std::uint64_t sizeKB = 0;
  std::uint64_t availableKB = 0;
};

std::optional<DfFigures> DfOf(const std::string& target) {
  const CommandResult df =
      RunCommand("df -B1K --output=size,avail -- '" + target + "' 2>/dev/null");
  std::istringstream lines(df.output);
  std::string header;
  DfFigures figures;
  if (df.status != 0 || !std::getline(lines, header) ||
      !(lines >> figures.sizeKB >> figures.availableKB)) {
    return std::nullopt;
  }
  return figures;
}

// What `body` gives in a child process in a private mount namespace with
// only the system's mounts beside those it makes (see EnterPrivateMounts);
// nothing where no namespace can be made here.
std::optional<std::string> InPrivateMounts(const std::function<std::string()>& body) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeEnds[0]);
    std::string reason;
    std::string output;
    switch (EnterPrivateMounts({}, reason)) {
      case MountNamespace::Private:
        output = "+" + body();
        break;
      case MountNamespace::Unavailable:
        output = "-" + reason;
        break;
      case MountNamespace::Failed:  // the reason then stands for the output and fails
        output = "+" + reason;
        break;
    }
    (void)!::write(pipeEnds[1], output.data(), output.size());
    ::_exit(0);
  }
  ::close(pipeEnds[1]);
  std::string output;
  char buffer[512];
  ssize_t read = 0;
  while ((read = ::read(pipeEnds[0], buffer, sizeof(buffer))) > 0) output.append(buffer, read);
  ::close(pipeEnds[0]);
  ::waitpid(child, nullptr, 0);
  if (output.empty() || output.front() != '+') return std::nullopt;
  return output.substr(1);
}

// The survey as the programs make it, with the asker of this build.
MountSurvey::Options SystemSurvey() {
  MountSurvey::Options options;
  options.asker = VOLARIK_ASKER;
  return options;
}

// Tmpfs mounts of the sizes in a new folder of /tmp while `body` runs on the
// folder, each holding a file of its number of bytes where that is not 0.
std::string WithTmpfsMounts(const std::vector<std::pair<std::string, std::size_t>>& sizes,
                            const std::function<std::string(const std::string& root)>& body) {
  char base[] = "/tmp/volarik-tmpfs-XXXXXX";
  const std::string root = ::mkdtemp(base);
  std::string failures;
  for (const auto& [size, fill] : sizes) {
    const std::string target = root + "/" + size;
    ::mkdir(target.c_str(), 0700);
    if (::mount("tmpfs", target.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
      failures += "cannot mount " + target + "\n";
    }
    if (fill > 0) std::ofstream(target + "/fill", std::ios::binary) << std::string(fill, 'x');
  }
  const std::string output = failures + body(root);
  for (const auto& [size, fill] : sizes) {
    const std::string target = root + "/" + size;
    ::umount(target.c_str());
    ::rmdir(target.c_str());
  }
  ::rmdir(root.c_str());
  return output;
}

// The table's total and free kilobytes of the file systems of the survey
// below `root`, beside those df gives, on tmpfs mounts that only this case
// writes to: one reading of each is the figure. Needs root.
TEST(ReportOnThisMachine, TotalsAndFreeAgreeWithDf) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
  // 20 TiB is more than 2^32 fragments: the counts are folded.
  const auto report = InPrivateMounts([] {
    return WithTmpfsMounts(
        {{"700k", 0}, {"10m", 512 * 1024}, {"20t", 0}}, [](const std::string& root) {
          MountSurvey drives(SystemSurvey());
          std::string lines;
          for (const LinuxDrive& drive : drives.Selection().drives) {
            if (drive.target.rfind(root, 0) != 0) continue;
            lines += drive.target.substr(root.size());
            const auto& space = drives.SpaceOf(drive.target);
            if (space) {
              const ClusterCounts counts = CountsOfFileSystem(*space);
              lines += " table " +
                       std::to_string(TableKilobytes(counts.totalClusters, counts.sectorsPerCluster,
                                                     counts.bytesPerSector)) +
                       " " +
                       std::to_string(TableKilobytes(counts.freeClusters, counts.sectorsPerCluster,
                                                     counts.bytesPerSector));
            }
            if (const auto df = DfOf(std::string(drive.target))) {
              lines += " df " + std::to_string(df->sizeKB) + " " + std::to_string(df->availableKB);
            }
            lines += "\n";
          }
          return lines;
        });
  });
  if (!report) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(*report,
            "/700k table 700 700 df 700 700\n"
            "/10m table 10240 9728 df 10240 9728\n"
            "/20t table 21474836480 21474836480 df 21474836480 21474836480\n");
}

// In a private mount namespace of its own, tmpfs mounts of known sizes show
// exactly their figures. Needs root.
TEST(ReportOnThisMachine, TmpfsMountsOfKnownSizesInAPrivateNamespace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
  const auto report = InPrivateMounts([] {
    return WithTmpfsMounts({{"1m", 512 * 1024}, {"10m", 0}, {"100m", 0}},
                           [](const std::string& root) {
                             MountSurvey drives(SystemSurvey());
                             TableRecorder table;
                             AppSettings settings;
                             UsageTotals totals;
                             RunDriveScan(drives, table, settings, totals);
                             std::string rows;
                             for (const auto& row : table.rows) {
                               if (row.cells[2].rfind(root, 0) == 0) {
                                 rows += row.cells[2].substr(root.size()) + " " + row.cells[3] +
                                         " " + row.cells[4] + " " + row.cells[5] + "\n";
                               }
                             }
                             return rows;
                           });
  });
  if (!report) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(*report, "/1m 1 1 0,500\n/10m 10 0 10\n/100m 100 0 100\n");
}

// The report as a user starts it, its output dropped; its exit status.
int RunReport() {
  const pid_t report = ::fork();
  if (report == 0) {
    const int nothing = ::open("/dev/null", O_WRONLY);
    ::dup2(nothing, STDOUT_FILENO);
    ::dup2(nothing, STDERR_FILENO);
    ::execl(kReport.c_str(), kReport.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = -1;
  ::waitpid(report, &status, 0);
  return status;
}

// When every mount answered, the report has ended its asker and reaped it
// before it exits: as the reaper of whatever it leaves, this process gets
// nothing after twenty runs. Needs root for a namespace of only the
// system's mounts, which all answer.
// Without HOME, the settings lie in the home of the user's own entry in the
// password file, not in that of a line that brings in or leaves out other
// sources' users (a name starting with "+" or "-", whose empty numbers read
// as root's). Needs root.
TEST(ReportOnThisMachine, WithoutHomeTheUsersOwnEntryGivesTheHome) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
  const auto paths = InPrivateMounts([] {
    ::unsetenv("HOME");
    ::unsetenv("XDG_CONFIG_HOME");
    const std::string file = "/tmp/volarik-passwd-" + std::to_string(::getpid());
    std::string paths;
    for (const char* other : {"+::::::", "+@admins::::::", "-nobody::::::"}) {
      std::ofstream(file) << other << "\nroot:x:0:0:root:/home/admin:/bin/sh\n";
      if (::mount(file.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0) return file;
      paths += RegistryFile::DefaultPath() + "\n";
      ::umount("/etc/passwd");
    }
    ::unlink(file.c_str());
    return paths;
  });
  if (!paths) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(*paths,
            "/home/admin/.config/volarik/registry.reg\n"
            "/home/admin/.config/volarik/registry.reg\n"
            "/home/admin/.config/volarik/registry.reg\n");
}

TEST(ReportCommand, NoChildOutlivesACleanRun) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
  const auto outcome = InPrivateMounts([] {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    int failed = 0;
    int left = 0;
    for (int run = 0; run < 20; ++run) {
      if (RunReport() != 0) ++failed;
      for (pid_t child; (child = ::waitpid(-1, nullptr, WNOHANG)) != -1;) {
        ++left;
        if (child == 0) ::waitpid(-1, nullptr, 0);
      }
    }
    return "failed " + std::to_string(failed) + ", left " + std::to_string(left);
  });
  if (!outcome) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(*outcome, "failed 0, left 0");
}

// A call its server lost (it answers again, but never that request) is
// asked again once its claim is older than the bound: the asker that waits
// on it is ended, and no second one is left beside it. Needs root, /dev/fuse
// and fuse3.
TEST(ReportOnThisMachine, ALostCallIsAskedAgainAfterItsBound) {
  if (::geteuid() != 0 || ::access("/dev/fuse", R_OK) != 0 || kStallingFs.empty()) {
    GTEST_SKIP() << "needs root, /dev/fuse and fuse3";
  }
  const auto outcome = InPrivateMounts([] {
    char base[] = "/tmp/volarik-lost-XXXXXX";
    const std::string root = ::mkdtemp(base);
    const std::string mode = root + "/mode";
    const std::string point = root + "/server";
    std::ofstream(mode) << "dead\n";
    ::mkdir(point.c_str(), 0700);
    const pid_t server = ::fork();
    if (server == 0) {
      ::execl(kStallingFs.c_str(), kStallingFs.c_str(), mode.c_str(), point.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    MountSurvey::Options options = SystemSurvey();
    options.claims = "volarik-lost-" + std::to_string(::getpid());
    options.lostAfter = std::chrono::seconds(1);
    // Generous for a starved machine, where starting the asker alone can take
    // longer than half a second: a call answered is taken at once.
    options.timeout = std::chrono::seconds(5);
    const auto answers = [&options, &point] {
      const MountSurvey survey(options);
      for (const LinuxDrive& drive : survey.Selection().drives) {
        if (drive.target == point) return survey.SpaceOf(point) ? "yes" : "no";
      }
      return "unlisted";
    };
    std::string outcome;
    for (int wait = 0; wait < 300 && answers() == std::string("unlisted"); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    outcome += std::string("dead: ") + answers();
    // The server answers again, but that call stays lost.
    std::ofstream(mode) << "answer\n";
    // Bounded: 30 s is how long it may take before it counts as never.
    std::string later = "no";
    for (int wait = 0; wait < 60 && later == "no"; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      later = answers();
    }
    outcome += ", later: " + later;
    ::kill(server, SIGKILL);
    ::waitpid(server, nullptr, 0);
    ::umount2(point.c_str(), MNT_DETACH);
    std::filesystem::remove_all(root);
    return outcome;
  });
  if (!outcome) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(*outcome, "dead: no, later: yes");
}

}  // namespace

namespace {

struct StatCase {
  const char* mountPoint;
  struct statvfs space;
};

struct statvfs StatOf(std::uint64_t fragment, std::uint64_t blocks, std::uint64_t available) {
  struct statvfs info {};
  info.f_frsize = fragment;
  info.f_bsize = fragment;
  info.f_blocks = blocks;
  info.f_bfree = available;
  info.f_bavail = available;
  return info;
}

}  // namespace

// Whatever statfs says, no figure wraps: available is at most total, sizes
// past 2^64 bytes keep every figure and their bytes agree with their
// megabytes, and the JSON is valid for names that are no UTF-8.
TEST(FormatJsonReport, EveryFigureSoundAndEveryTextValid) {
  const std::map<std::string, struct statvfs> spaces = {
      {"/", StatOf(4096, 1000, 5000)},
      // Exactly 2^64 bytes, a quarter free; 2^72 bytes, half free.
      {"/media/usb", StatOf(4096, std::uint64_t{1} << 52, std::uint64_t{1} << 50)},
      {"/srv/pool", StatOf(4096, std::uint64_t{1} << 60, std::uint64_t{1} << 59)},
  };
  MountSurvey::Options options;
  options.mountTable = std::string(VOLARIK_FIXTURES) + "/local-sources.mountinfo";
  options.facts.label = [](const MountEntry& mount) {
    return mount.source == "/dev/sda2" ? std::string("Bad\xFF\x1b[31m") : std::string();
  };
  options.facts.removable = [](const MountEntry&) { return false; };
  options.claims.clear();
  options.statvfs = [&](const char* path, struct statvfs* info) {
    *info = spaces.at(path);
    return 0;
  };
  MountSurvey drives(options);
  TableRecorder table;
  AppSettings settings;
  UsageTotals totals;
  RunDriveScan(drives, table, settings, totals);
  EXPECT_EQ(table.rows[0].cells[4], "0");

  const auto json = nlohmann::json::parse(FormatJsonReport(table, 0));
  const auto& list = json["drives"];
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["name"], "Bad\xEF\xBF\xBD\x1b[31m");
  EXPECT_EQ(list[0]["totalBytes"], 4096000u);
  EXPECT_EQ(list[0]["usedBytes"], 0u);
  EXPECT_EQ(list[0]["freeBytes"], 4096000u);
  EXPECT_EQ(list[1]["total"], "17592186044416");
  EXPECT_EQ(list[1]["used"], "13194139533312");
  EXPECT_EQ(list[1]["free"], "4398046511104");
  EXPECT_EQ(list[2]["total"], "4503599627370496");
  EXPECT_EQ(list[2]["used"], "2251799813685248");
  EXPECT_EQ(list[2]["free"], "2251799813685248");
  // Past 2^64 - 1 bytes the bytes are floating-point numbers, of the same figures.
  EXPECT_TRUE(list[2]["totalBytes"].is_number_float());
  EXPECT_EQ(list[2]["totalBytes"].get<double>(), 0x1p72);
  for (const auto& drive : list) {
    EXPECT_NE(drive["used"].get<std::string>().front(), '-');
    for (const char* figure : {"total", "used", "free"}) {
      const auto& bytes = drive[std::string(figure) + "Bytes"];
      const std::string text = drive[figure];
      if (bytes.is_number_unsigned()) {
        const auto exact = bytes.get<std::uint64_t>();
        EXPECT_EQ(text, exact >= 1048576 ? std::to_string(exact >> 20) : text) << figure;
      } else {
        EXPECT_EQ(std::stod(text), bytes.get<double>() / 1048576) << figure;
      }
    }
  }
}

// The JSON keeps every name exact, its invisible marks and controls
// included (JSON's own escapes for the controls); only a byte that is no
// UTF-8 is replaced.
TEST(FormatJsonReport, KeepsEveryValidNameExact) {
  for (const auto& [name, shown] : kShownNameCases) {
    bool valid = true;
    for (std::size_t i = 0; i < name.size() && valid; i += ReadUtf8(name, i).length) {
      valid = ReadUtf8(name, i).length != 0;
    }
    if (!valid) continue;
    TableRecorder table;
    table.InsertRow(0, name, DriveImage::Fixed);
    table.SetCell(0, 1, name);
    table.SetDriveOfRow(0, {name, ""}, DriveAnswers{});
    table.InsertRow(1, " ", DriveImage::Sum);
    const auto drive = nlohmann::json::parse(FormatJsonReport(table, 0))["drives"][0];
    EXPECT_EQ(drive["name"], name) << shown;
    EXPECT_EQ(drive["fileSystem"], name) << shown;
    EXPECT_EQ(drive["mountPoint"], name) << shown;
  }
}

// Every column of the table is in the JSON under its key, and every figure
// column's sum under its sum key: a column added to the table is there
// without a change to the report.
TEST(FormatJsonReport, HoldsEveryColumnUnderItsKey) {
  TableRecorder table;
  table.rows.resize(2);
  for (int column = 0; column < kColumnCount; ++column) {
    table.rows[0].cells[column] = "cell " + std::to_string(column);
    table.rows[1].cells[column] = std::to_string(100 + column);
  }
  const auto json = nlohmann::json::parse(FormatJsonReport(table, 0));
  ASSERT_EQ(json["drives"].size(), 1u);
  for (int column = 0; column < kColumnCount; ++column) {
    EXPECT_EQ(json["drives"][0][kColumns[column].jsonKey], "cell " + std::to_string(column));
    if (IsFigure(kColumns[column].fill)) {
      EXPECT_EQ(json["sums"][kColumns[column].jsonSumKey], 100 + column);
    }
  }
}
