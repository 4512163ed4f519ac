// The drive survey on the console: the table of the program's window, its
// sum row and the used share of all drives.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/report.h"
#include "platform/linux/registry_file.h"
#include "res/volarik_version.h"
#include "settings/settings_store.h"
#include "survey/drive_scan.h"

namespace {

constexpr const char* kUsage =
    "usage: volarik-report [--english] [--floppies] [--unc] [--json]\n"
    "Shows every mounted file system with its label, type, mount point and its total, used\n"
    "and free space in megabytes, the sums and the used share of all of them.\n"
    "  --english   English headers (the stored language otherwise)\n"
    "  --floppies  include floppy drives (A: and B:)\n"
    "  --unc       network drives by their source\n"
    "  --json      the same as JSON, with the sizes in bytes\n"
    "  --help      this text\n"
    "  --version   the version\n"
    "The switches hold for this run; the stored options come from the settings file.\n";

}  // namespace

// Parses the switches, reads the stored options, scans the drives once and prints the result as
// JSON or text. The switches are gathered before the store is opened, so --help, --version and a
// wrong option end the run without touching settings or drives.
int main(int argc, char** argv) {
  bool json = false;
  bool english = false;
  bool floppies = false;
  bool unc = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--json") {
      json = true;
    } else if (option == "--english") {
      english = true;
    } else if (option == "--floppies") {
      floppies = true;
    } else if (option == "--unc") {
      unc = true;
    } else if (option == "--help") {
      // Takes effect at once: arguments after --help are not looked at, so a wrong one there goes
      // unnoticed, while one before it ends the run with 2.
      std::fputs(kUsage, stdout);
      return 0;
    } else if (option == "--version") {
      std::puts("volarik-report " VOLARIK_VERSION_TEXT);
      return 0;
    } else {
      std::fprintf(stderr, "volarik-report: unknown option '%s' (see --help)\n", argv[i]);
      return 2;
    }
  }

  // Only read: the report changes no stored setting.
  RegistryFile store(RegistryFile::DefaultPath());
  const StoredOptions stored = ReadStoredOptions(store);
  AppSettings settings;
  // A switch can only turn an option on for this run; without it the stored value stands.
  settings.english = english ? 1 : stored.english;
  settings.floppies = floppies ? 1 : stored.floppies;
  settings.uncNames = unc ? 1 : stored.uncNames;

  LinuxDriveQueries drives;
  ReportTable table;
  UsageTotals totals;
  // Fills both `table` and `totals`, so it has to run before either is formatted.
  RunDriveScan(drives, table, settings, totals);

  // Returns before the closing line about file systems left out, so that standard output holds the
  // JSON alone.
  if (json) {
    std::fputs(FormatJsonReport(table, drives, settings).c_str(), stdout);
    return 0;
  }
  ReportStyle style;
  // Colour sequences would be stray bytes in a file or pipe, hence the terminal test.
  style.colour = ::isatty(STDOUT_FILENO) == 1 && std::getenv("NO_COLOR") == nullptr;
  std::fputs(FormatTextReport(table, totals, settings.english, style).c_str(), stdout);
  if (const int leftOut = drives.Selection().leftOut; leftOut > 0) {
    // A count of 1 gives "1 more file system", 2 gives "2 more file systems"; at 0 the line is
    // left out.
    std::printf("(%d more file system%s past Z not listed)\n", leftOut, leftOut == 1 ? "" : "s");
  }
  return 0;
}
