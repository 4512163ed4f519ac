/*
 * Runs the drive report from the command line to the exit status, reaching the system through
 * ReportPlatform. The options are parsed first, then the platform gives its drives, the stored
 * settings are merged with the switches, and one scan fills the table and totals that go out as
 * JSON or text. Output passes through Put, which keeps the first failure in firstWriteError;
 * Finish closes standard output and turns such a failure into status 1. So Finish has to come last
 * on each path that has written something.
 */
#include "cli/report_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "cli/kept_drives.h"
#include "cli/report.h"
#include "cli/report_options.h"
#include "res/volarik_version.h"
#include "settings/settings_store.h"
#include "survey/drive_scan.h"
#include "texts/unicode_tables.h"

namespace {

// Put writes this as plain text and not as a format, so a percent sign would need no doubling.
// Backslashes are doubled for the compiler: eight in the source print as four.
// VOLARIK_UNICODE_VERSION must be a string literal, as it is joined to its neighbours at compile
// time.
constexpr const char* kUsage =
    "Usage: volarik-report [OPTION]... [PATH]...\n"
    "\n"
    "Shows every mounted file system, or the file system that holds each PATH (on\n"
    "Windows the drive of each PATH), with its label, type, mount point and its total,\n"
    "used and free space in megabytes, the sums and the used share of what is shown.\n"
    "The switches hold for this run; the stored options come from the settings file\n"
    "(Linux) or the registry (Windows).\n"
    "\n"
    "On Windows the table goes to a console as Unicode, to a file or pipe as UTF-8.\n"
    "In the table a name shows tab, newline and backslash as \\t, \\n and \\\\, and each\n"
    "byte of a control or invisible character and each byte that is no UTF-8 as a\n"
    "backslash and three octal digits (\\033; \\342\\200\\256 for U+202E). Escaped are\n"
    "the characters of Unicode " VOLARIK_UNICODE_VERSION
    "'s general categories Cc, Cf, Zl and Zp:\n"
    "the C0 and C1 controls and DEL, the format characters (the bidi controls U+202A to\n"
    "U+202E and U+2066 to U+2069, the marks U+200E, U+200F and U+061C, the zero-width\n"
    "space, joiners and word joiner U+200B to U+200D and U+2060, the soft hyphen, the\n"
    "byte-order mark U+FEFF and the rest), the line and paragraph separators U+2028\n"
    "and U+2029. The windows' lists show names the same way, backslashes as they are.\n"
    "Columns line up by terminal cells: two for wide, fullwidth and emoji characters,\n"
    "none for combining marks.\n"
    "\n"
    "A PATH that does not exist or cannot be reached is named on standard error with\n"
    "the reason, and the others are shown; a PATH on a mount that does not answer\n"
    "within the deadline shows that mount's row without figures.\n"
    "\n"
    "A TYPE is a file system as the table shows it (ext4, tmpfs, nfs4, fuse.sshfs; on\n"
    "Windows NTFS, FAT32) or a drive kind: fixed, removable, network, cdrom or\n"
    "ramdisk; in any case, several at once separated by commas.\n"
    "\n"
    "Exit status: 0; 1 when the output cannot be written, the drives cannot be listed,\n"
    "there is none to show, not one could be asked for its space (no process could be\n"
    "had) or a PATH cannot be resolved; 2 for a wrong option, TYPE or sort key.\n"
    "\n"
    "Options:\n"
    "  -t, --type=TYPE          only file systems of TYPE; give it again for more\n"
    "  -x, --exclude-type=TYPE  leave out file systems of TYPE\n"
    "  --sort=KEY               rows ordered by KEY: name, type, drive, total, used,\n"
    "                           free or usage (the used share); the sum row last\n"
    "  --english                English headers (otherwise the stored language; where\n"
    "                           none is stored, on Linux the locale's: German for a\n"
    "                           German one)\n"
    "  --floppies               include floppy drives (A: and B:)\n"
    "  --unc                    network drives by their source: \\\\server\\share\\, which\n"
    "                           the table shows as \\\\\\\\server\\\\share\\\\ (each backslash\n"
    "                           doubled, as in every name) and the JSON as it is\n"
    "  --json                   the same as JSON, with the sizes in bytes and the names\n"
    "                           exact; in names that are no valid UTF-8 each invalid\n"
    "                           byte is shown as U+FFFD\n"
    "  --help                   this text\n"
    "  --version                the version\n"
    "\n"
    "Examples:\n"
    "  volarik-report . /srv/data          the file systems of the folder and of /srv/data\n"
    "  volarik-report.exe D:\\Daten         (Windows) drive D:\n"
    "  volarik-report -t ext4 -t btrfs     only ext4 and btrfs file systems\n"
    "  volarik-report --type=network       only network drives\n"
    "  volarik-report -x tmpfs -x ramdisk  no RAM disks\n"
    "  volarik-report --sort=free          the drive with least free space first\n"
    "  volarik-report --english            the headers in English\n"
    "  volarik-report --floppies           with the floppy drives\n"
    "  volarik-report --unc                network drives as \\\\\\\\server\\\\share\\\\\n"
    "  volarik-report --json /home         the file system of /home as JSON\n"
    "  volarik-report --help               this text\n"
    "  volarik-report --version            the version\n";

// The reason of the first write that failed, for the message at the end.
int firstWriteError = 0;

// A failed write does not stop the report: later pieces are still tried. errno is cleared first so
// that a leftover value is not taken for the reason, and a failure that sets none counts as EIO.
void Put(ReportPlatform& platform, const std::string& text) {
  errno = 0;
  if (!platform.WriteOutput(text) && firstWriteError == 0) {
    firstWriteError = errno != 0 ? errno : EIO;
  }
}

// Whatever was written must have reached the output: a full disk or a
// closed output is an error, as it is for df.
int Finish(int status) {
  errno = 0;
  // Read before fclose, after which the stream may no longer be used.
  const bool failed = std::ferror(stdout) != 0;
  // fclose stands first so that it runs whatever the other two say: it flushes the buffered rest,
  // and a full disk may show only there.
  if (std::fclose(stdout) != 0 || failed || firstWriteError != 0) {
    // The earliest reason wins: with ENOSPC kept by Put and another error from fclose, ENOSPC is
    // named.
    const int error = firstWriteError != 0 ? firstWriteError : (errno != 0 ? errno : EIO);
    std::fprintf(stderr, "volarik-report: write error: %s\n", std::strerror(error));
    return 1;
  }
  return status;
}

// Colour only on a terminal that can show it (no-color.org: NO_COLOR set
// and not empty turns it off).
bool WantsColour(ReportPlatform& platform) {
  const char* noColour = std::getenv("NO_COLOR");
  const char* terminal = std::getenv("TERM");
  // An unset TERM passes. The platform is asked last because asking can have an effect: on Windows
  // it switches the console's mode, which NO_COLOR=1 or TERM=dumb thus leaves alone.
  return (noColour == nullptr || *noColour == '\0') &&
         !(terminal != nullptr && std::strcmp(terminal, "dumb") == 0) &&
         platform.OutputShowsColour();
}

}  // namespace

int RunReportCommand(int argc, char** argv, ReportPlatform& platform) {
  std::string error;
  const std::optional<ReportOptions> options = ParseReportOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "volarik-report: %s\n", error.c_str());
    return 2;
  }
  // With --help and --version together the help wins; a wrong option beside them has already ended
  // the run with 2.
  if (options->help) {
    Put(platform, kUsage);
    return Finish(0);
  }
  if (options->version) {
    Put(platform, "volarik-report " VOLARIK_VERSION_TEXT "\n");
    return Finish(0);
  }

  DriveQueries* drives = platform.Drives(options->paths);
  // Nothing has been written to standard output yet, so there is nothing for Finish to check.
  if (drives == nullptr) return 1;
  // Only read: the report changes no stored setting.
  const StoredOptions stored = ReadStoredOptions(platform.Store(), platform.UnstoredLanguage());
  // A warning only: the run goes on with what `stored` holds, and the exit status does not change.
  if (const auto failure = platform.Store().TakeFailure()) {
    std::fprintf(stderr, "volarik-report: cannot read the settings: %s\n", failure->c_str());
  }
  AppSettings settings;
  settings.language = options->english ? Language::English : stored.language;
  // A floppy that a path names is shown.
  settings.floppies = options->floppies || !options->paths.empty() ? 1 : stored.floppies;
  // A switch can turn this on for the run, but without --unc the stored value stands; no switch
  // turns it off.
  settings.uncNames = options->unc ? 1 : stored.uncNames;

  // `types` is captured by reference, so `options` must outlive `kept`. Where Drives() already
  // filters by path, as on Windows, a drive has to pass both tests to be shown.
  KeptDrives kept(
      *drives,
      [&types = options->types](const ListedDrive& drive) { return types.Keeps(drive.answers); },
      [&platform] { platform.ReleaseDrives(); });
  TableRecorder table;
  // The text shows only the cells; the order by figures and the JSON need
  // the drives' answers.
  table.keepsDrives = options->json || options->sort;
  UsageTotals totals;
  RunDriveScan(kept, table, settings, totals);
  if (options->sort) SortTableRows(table, *options->sort, false);
  // Not before the scan: on Windows the scan marks which paths a listed drive holds, and a path
  // not yet marked would be reported as having no drive.
  const std::vector<PathFailure> failures = platform.PathFailures();
  for (const PathFailure& failure : failures) {
    std::fprintf(stderr, "volarik-report: %s: %s\n", failure.path.c_str(), failure.reason.c_str());
  }
  // One bad path fails the run but not the output: with /home and a missing /nowhere, the row of
  // /home is still shown and the status is 1.
  const int status = failures.empty() && platform.DrivesAsked() ? 0 : 1;
  // Only the sum row: nothing to show, as df says.
  if (table.rows.size() <= 1) {
    if (failures.empty()) std::fputs("volarik-report: no file system to show\n", stderr);
    return Finish(1);
  }

  // The unreadable count goes into the document itself, so that no sentence follows the JSON on
  // standard output.
  if (options->json) {
    Put(platform, FormatJsonReport(table, platform.Unreadable()));
    return Finish(status);
  }
  ReportStyle style;
  style.colour = WantsColour(platform);
  WriteTextReport(table, totals, settings.language, style,
                  [&platform](const std::string& piece) { Put(platform, piece); });
  // The count of the file systems not listed, in the table's language.
  if (const int unreadable = platform.Unreadable(); unreadable > 0) {
    Put(platform, CountSentence(CountedText::Unreadable, unreadable, settings.language) + "\n");
  }
  return Finish(status);
}
