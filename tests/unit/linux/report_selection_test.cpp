// Which file systems the report shows, and in which order: paths, types and
// sort keys, against mounts of a private mount namespace.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>

#include "command_run.h"

namespace {

const std::string kReport = VOLARIK_REPORT;

// One run of the report: its arguments as shell words ("D/" stands for the
// folder of the mounts, ALL for a path on each of them) and what it gives.
// A row is its words with single spaces, the sum row last; JSON is checked
// against the same rows.
struct Invocation {
  std::string arguments;
  std::vector<std::string> rows;
  std::string errors;
  int status = 0;
};

const std::string kAll = "D/live D/b D/a D/dead D/hung/share";
const std::string kLive = "fuse.stalling_fs D/live 1024 768 256";
const std::string kSmall = "tmpfs D/b 4 0 4";
const std::string kLarge = "tmpfs D/a 8 0 8";
const std::string kDead = "fuse.stalling_fs D/dead";
const std::string kHung = "fuse.stalling_fs D/hung";
const std::string kAllSums = "1036 768 268";

std::vector<Invocation> Invocations() {
  return {
      // Paths: each file system once, in table order, whatever names it.
      {"D/a", {kLarge, "8 0 8"}, "", 0},
      {"D/a/sub D/bind a ./b/../a D/a/file", {kLarge, "8 0 8"}, "", 0},
      {"D/a D/b", {kSmall, kLarge, "12 0 12"}, "", 0},
      {"D/link", {kSmall, "4 0 4"}, "", 0},
      {"D/live", {kLive, "1024 768 256"}, "", 0},
      {"D/missing D/b",
       {kSmall, "4 0 4"},
       "volarik-report: D/missing: No such file or directory\n",
       1},
      {"D/missing", {}, "volarik-report: D/missing: No such file or directory\n", 1},
      {"D/a/file/x D/a", {kLarge, "8 0 8"}, "volarik-report: D/a/file/x: Not a directory\n", 1},
      // A dead mount's statfs, and lookups on a hung one, never answer.
      {"D/dead D/b", {kSmall, kDead, "4 0 4"}, "", 0},
      {"D/hung/share D/a", {kLarge, kHung, "8 0 8"}, "", 0},
      {"D/hung/share/deeper D/hung", {kHung, "0 0 0"}, "", 0},
      // Types as the table shows them, and drive kinds, in any case.
      {"-t tmpfs " + kAll, {kSmall, kLarge, "12 0 12"}, "", 0},
      {"--type=fuse.stalling_fs " + kAll, {kLive, kDead, kHung, "1024 768 256"}, "", 0},
      {"-x tmpfs " + kAll, {kLive, kDead, kHung, "1024 768 256"}, "", 0},
      {"--exclude-type ramdisk " + kAll, {kLive, kDead, kHung, "1024 768 256"}, "", 0},
      {"-t RAMDISK " + kAll, {kSmall, kLarge, "12 0 12"}, "", 0},
      {"-tTMPFS,fuse.stalling_fs -x fixed " + kAll, {kSmall, kLarge, "12 0 12"}, "", 0},
      {"--type ext4 D/a", {}, "volarik-report: no file system to show\n", 1},
      // Every sort key: figures as numbers, drives without figures after
      // the others, ties in table order, the sum row last.
      {"--sort=name " + kAll, {kLive, kSmall, kLarge, kDead, kHung, kAllSums}, "", 0},
      {"--sort=type " + kAll, {kLive, kDead, kHung, kSmall, kLarge, kAllSums}, "", 0},
      {"--sort=drive " + kAll, {kLarge, kSmall, kDead, kHung, kLive, kAllSums}, "", 0},
      {"--sort=total " + kAll, {kSmall, kLarge, kLive, kDead, kHung, kAllSums}, "", 0},
      {"--sort used " + kAll, {kSmall, kLarge, kLive, kDead, kHung, kAllSums}, "", 0},
      {"--sort=free " + kAll, {kSmall, kLarge, kLive, kDead, kHung, kAllSums}, "", 0},
      {"--sort=usage -x tmpfs " + kAll, {kLive, kDead, kHung, "1024 768 256"}, "", 0},
      // What is wrong is said in one line.
      {"-t", {}, "volarik-report: option '-t' needs a type (see --help)\n", 2},
      {"-t 'a b' D/a",
       {},
       "volarik-report: 'a b' is no type: a type is a word such as ext4, tmpfs, NTFS or network "
       "(see --help)\n",
       2},
      {"--type= D/a",
       {},
       "volarik-report: '' is no type: a type is a word such as ext4, tmpfs, NTFS or network (see "
       "--help)\n",
       2},
      {"-t tmpfs -x TMPFS D/a",
       {},
       "volarik-report: type 'tmpfs' both shown (-t) and left out (-x)\n",
       2},
      {"--sort=size D/a",
       {},
       "volarik-report: unknown sort key 'size': one of name, type, drive, total, used, free, "
       "usage (see --help)\n",
       2},
      {"--sort", {}, "volarik-report: option '--sort' needs a key (see --help)\n", 2},
      {"-q D/a", {}, "volarik-report: unknown option '-q' (see --help)\n", 2},
  };
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string Words(const std::string& line) {
  std::istringstream words(line);
  std::string joined;
  for (std::string word; words >> word;) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

std::string FileText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The table's rows of a text report: from below the header to the empty line.
std::vector<std::string> TextRows(const std::string& report) {
  std::istringstream lines(report);
  std::vector<std::string> rows;
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line) && !line.empty()) rows.push_back(Words(line));
  return rows;
}

std::vector<std::string> JsonRows(const std::string& report) {
  std::vector<std::string> rows;
  if (report.empty()) return rows;
  const auto json = nlohmann::json::parse(report);
  for (const auto& drive : json["drives"]) {
    rows.push_back(
        Words(drive["fileSystem"].get<std::string>() + " " +
              drive["mountPoint"].get<std::string>() + " " + drive["total"].get<std::string>() +
              " " + drive["used"].get<std::string>() + " " + drive["free"].get<std::string>()));
  }
  const auto& sums = json["sums"];
  rows.push_back(std::to_string(sums["totalMB"].get<long>()) + " " +
                 std::to_string(sums["usedMB"].get<long>()) + " " +
                 std::to_string(sums["freeMB"].get<long>()));
  return rows;
}

// The rows of a report on the case's folder, then the sum row, or kSumsTheRows
// where the sum row is the sum of every row shown (the system's own mounts
// beside the case's too).
const std::string kSumsTheRows = "the sum of the rows";

std::vector<std::string> RowsOnFolder(const std::vector<std::string>& rows,
                                      const std::string& folder) {
  if (rows.empty()) return rows;
  std::vector<std::string> onFolder;
  std::vector<long> sums(3, 0);
  const auto figures = [](const std::string& row) {
    std::istringstream words(row);
    std::vector<std::string> all{std::istream_iterator<std::string>(words), {}};
    std::vector<long> last;
    for (std::size_t i = all.size() >= 3 ? all.size() - 3 : 0; i < all.size(); ++i) {
      last.push_back(std::atol(all[i].c_str()));  // "0,500" counts as the 0 the sums count
    }
    return last;
  };
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    if (rows[i].find(" " + folder + "/") != std::string::npos) onFolder.push_back(rows[i]);
    const std::vector<long> row = figures(rows[i]);
    for (std::size_t f = 0; f < row.size() && row.size() == 3; ++f) sums[f] += row[f];
  }
  onFolder.push_back(figures(rows.back()) == sums ? kSumsTheRows : rows.back());
  return onFolder;
}

// Runs each invocation, as text and with --json, in a private mount
// namespace with only the system's mounts beside those `setup` makes in the
// case's folder (its working directory), then `cleanup`, whose output is the
// script's (private_mounts' status 77: no namespace here); checks each
// invocation's status, standard error and rows. `onFolder`: only the rows on
// the folder are compared, and the sum row with the sum of all rows.
void CheckInvocations(const std::string& folder, const std::string& setup,
                      const std::string& cleanup, const std::string& cleanupOutput,
                      const std::vector<Invocation>& invocations, bool onFolder) {
  std::string script =
      kServersEndWithTheScript + "cd " + folder + " && mkdir -m 700 run && " + setup +
      "run() { HOME=/nonexistent XDG_CONFIG_HOME= XDG_RUNTIME_DIR=$PWD/run timeout 20 " + kReport +
      " --english \"$@\"; }; ";
  for (std::size_t i = 0; i < invocations.size(); ++i) {
    const std::string arguments =
        Replaced(Replaced(invocations[i].arguments, "ALL", kAll), "D/", folder + "/");
    const std::string n = std::to_string(i);
    script += "run " + arguments + " >" + n + ".out 2>" + n + ".err; echo $? >" + n + ".status; ";
    script += "run --json " + arguments + " >" + n + ".json 2>/dev/null; ";
  }
  script += cleanup;
  // A namespace with only the system's mounts beside the case's own (see
  // private_mounts): nothing else mounted on the machine changes the rows.
  const std::string fileSystem = VOLARIK_STALLING_FS;
  const CommandResult result = RunShell(std::string(VOLARIK_PRIVATE_MOUNTS) + " --keep " + kReport +
                                        (fileSystem.empty() ? "" : " --keep " + fileSystem) +
                                        " sh -c '" + Replaced(script, "'", "'\\''") + "' 2>&1");
  if (result.status == 77) {
    std::filesystem::remove_all(folder);
    GTEST_SKIP() << result.output;
  }
  EXPECT_EQ(result.output, cleanupOutput);
  const auto shown = [&](const std::vector<std::string>& rows) {
    return onFolder ? RowsOnFolder(rows, folder) : rows;
  };
  for (std::size_t i = 0; i < invocations.size(); ++i) {
    const Invocation& invocation = invocations[i];
    const std::string n = std::to_string(i);
    std::vector<std::string> rows;
    for (const std::string& row : invocation.rows)
      rows.push_back(Replaced(row, "D/", folder + "/"));
    const std::string& arguments = invocation.arguments;
    EXPECT_EQ(FileText(folder + "/" + n + ".status"), std::to_string(invocation.status) + "\n")
        << arguments;
    EXPECT_EQ(FileText(folder + "/" + n + ".err"), Replaced(invocation.errors, "D/", folder + "/"))
        << arguments;
    EXPECT_EQ(shown(TextRows(FileText(folder + "/" + n + ".out"))), rows) << arguments;
    if (invocation.status != 2) {
      EXPECT_EQ(shown(JsonRows(FileText(folder + "/" + n + ".json"))), rows)
          << "--json " << arguments;
    }
  }
  std::filesystem::remove_all(folder);
}

// Mounts in this table order: D/live (FUSE, answers), D/b (tmpfs, 4 MB),
// D/a (tmpfs, 8 MB, with a folder and a file), D/bind (a bind of D/a/sub),
// D/dead (FUSE, statfs never answers), D/hung (FUSE, neither statfs nor a
// lookup below its root answers); D/link leads to D/b. Every run has a
// bound of 20 s; at the end nothing of the case runs any more. Needs root,
// /dev/fuse and fuse3.
TEST(ReportSelection, PathsTypesAndOrderOnMountsOfANamespace) {
  const std::string fileSystem = VOLARIK_STALLING_FS;
  if (::geteuid() != 0 || ::access("/dev/fuse", R_OK) != 0 || fileSystem.empty()) {
    GTEST_SKIP() << "needs root, /dev/fuse and fuse3";
  }
  char base[] = "/tmp/volarik-selection-XXXXXX";
  const std::string setup =
      "mkdir live a b bind dead hung && "
      "echo answer >mode-live && echo dead >mode-dead && echo hung >mode-hung && pids= && "
      "mount_fuse() { " +
      fileSystem +
      " $PWD/mode-$1 $PWD/$1 >/dev/null 2>&1 & pids=\"$pids $!\"; "
      "for t in $(seq 300); do grep -q \" $PWD/$1 \" /proc/self/mountinfo && return; sleep 0.1; "
      "done; }; mount_fuse live && mount -t tmpfs -o size=4m volarik-b b && "
      "mount -t tmpfs -o size=8m volarik-a a && mkdir a/sub && : >a/file && "
      "mount --bind a/sub bind && mount_fuse dead && mount_fuse hung && ln -s b link && ";
  // Killed, the FUSE daemons end every call still waiting on them.
  const std::string cleanup =
      "kill -9 $pids; umount -l live dead hung; umount bind a b; "
      "for t in $(seq 300); do n=0; for p in $(pgrep -x volarik-asker); do "
      "{ tr \"\\0\" \"\\n\" </proc/$p/environ; } 2>/dev/null | grep -qx "
      "\"XDG_RUNTIME_DIR=$PWD/run\" && "
      "n=$((n+1)); done; [ $n = 0 ] && break; sleep 0.1; done; echo left $n";
  CheckInvocations(::mkdtemp(base), setup, cleanup, "left 0\n", Invocations(), false);
}

// Union mounts in this table order: D/ov over a layer on D/up (tmpfs, 8 MB);
// D/ov2 over a layer on a tmpfs of 4 MB that D/hid (tmpfs, 2 MB) now covers;
// D/ov3 over one on a tmpfs of 6 MB that D/hid2 (tmpfs, 3 MB) covers, which
// has a folder of the layer's name. A union mount is left out only where
// the file system its layer lies on is shown, after the types: its space is
// in one row, never in two or none. Needs root.
TEST(ReportSelection, AUnionMountIsLeftOutOnlyBesideItsLayersFileSystem) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
  const std::string up = "tmpfs D/up 8 0 8";
  const std::string hid = "tmpfs D/hid 2 0 2";
  const std::string hid2 = "tmpfs D/hid2 3 0 3";
  const std::string ov = "overlay D/ov 8 0 8";
  const std::string ov2 = "overlay D/ov2 4 0 4";
  const std::string ov3 = "overlay D/ov3 6 0 6";
  const std::vector<Invocation> invocations = {
      {"", {up, ov2, hid, ov3, hid2, kSumsTheRows}, "", 0},
      {"-t overlay", {ov, ov2, ov3, kSumsTheRows}, "", 0},
      {"-x tmpfs", {ov, ov2, ov3, kSumsTheRows}, "", 0},
      {"-x ramdisk", {ov, ov2, ov3, kSumsTheRows}, "", 0},
      {"-t tmpfs", {up, hid, hid2, kSumsTheRows}, "", 0},
      {"-t overlay -t ramdisk", {up, ov2, hid, ov3, hid2, kSumsTheRows}, "", 0},
      {"--sort=total -t overlay,tmpfs", {hid, hid2, ov2, ov3, up, kSumsTheRows}, "", 0},
      {"D/ov D/up", {up, ov, kSumsTheRows}, "", 0},
  };
  char base[] = "/tmp/volarik-union-XXXXXX";
  const std::string layers = "lowerdir=$PWD/low,upperdir=$PWD/";
  const std::string setup =
      "mkdir low up hid hid2 ov ov2 ov3 && "
      "mount -t tmpfs -o size=8m volarik-up up && mkdir up/u up/w && "
      "mount -t overlay -o " +
      layers +
      "up/u,workdir=$PWD/up/w volarik-ov ov && "
      "mount -t tmpfs -o size=4m volarik-hid hid && mkdir hid/u hid/w && "
      "mount -t overlay -o " +
      layers +
      "hid/u,workdir=$PWD/hid/w volarik-ov2 ov2 && "
      "mount -t tmpfs -o size=2m volarik-cover hid && "
      "mount -t tmpfs -o size=6m volarik-hid2 hid2 && mkdir hid2/u hid2/w && "
      "mount -t overlay -o " +
      layers +
      "hid2/u,workdir=$PWD/hid2/w volarik-ov3 ov3 && "
      "mount -t tmpfs -o size=3m volarik-cover2 hid2 && mkdir hid2/u && ";
  const std::string cleanup =
      "umount ov ov2 ov3 && umount hid hid2 && umount hid hid2 up && echo unmounted";
  CheckInvocations(::mkdtemp(base), setup, cleanup, "unmounted\n", invocations, true);
}

}  // namespace
