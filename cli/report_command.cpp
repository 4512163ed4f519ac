#include "cli/report_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/report.h"
#include "res/volarik_version.h"
#include "settings/settings_store.h"
#include "survey/drive_scan.h"

namespace {

constexpr const char* kUsage =
    "Usage: volarik-report [--english] [--floppies] [--unc] [--json]\n"
    "Shows every mounted file system with its label, type, mount point and its total, used\n"
    "and free space in megabytes, the sums and the used share of all of them.\n"
    "The switches hold for this run; the stored options come from the settings file\n"
    "(Linux) or the registry (Windows).\n"
    "On Windows the table goes to a console as Unicode, to a file or pipe as UTF-8.\n"
    "In the table a name shows tab, newline and backslash as \\t, \\n and \\\\, and each\n"
    "byte of other control characters (C0, DEL, C1, the bidi embeddings, overrides and\n"
    "isolates) and each byte that is no UTF-8 as a backslash and three octal digits\n"
    "(\\033, \\342\\200\\256).\n"
    "Exit status: 0; 1 when the output cannot be written, the drives cannot be listed or\n"
    "there is none; 2 for a wrong option.\n"
    "\n"
    "Options:\n"
    "  --english   English headers (otherwise the stored language; where none is\n"
    "              stored, on Linux the locale's: German for a German one)\n"
    "  --floppies  include floppy drives (A: and B:)\n"
    "  --unc       network drives by their source\n"
    "  --json      the same as JSON, with the sizes in bytes and the names exact; in\n"
    "              names that are no valid UTF-8 each invalid byte is shown as U+FFFD\n"
    "  --help      this text\n"
    "  --version   the version\n";

// The reason of the first write that failed, for the message at the end.
int firstWriteError = 0;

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
  const bool failed = std::ferror(stdout) != 0;
  if (std::fclose(stdout) != 0 || failed || firstWriteError != 0) {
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
  return (noColour == nullptr || *noColour == '\0') &&
         !(terminal != nullptr && std::strcmp(terminal, "dumb") == 0) &&
         platform.OutputShowsColour();
}

}  // namespace

int RunReportCommand(int argc, char** argv, ReportPlatform& platform) {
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
      Put(platform, kUsage);
      return Finish(0);
    } else if (option == "--version") {
      Put(platform, "volarik-report " VOLARIK_VERSION_TEXT "\n");
      return Finish(0);
    } else {
      std::fprintf(stderr, "volarik-report: unknown option '%s' (see --help)\n", argv[i]);
      return 2;
    }
  }

  // Only read: the report changes no stored setting.
  const StoredOptions stored = ReadStoredOptions(platform.Store(), platform.UnstoredLanguage());
  if (const auto failure = platform.Store().TakeFailure()) {
    std::fprintf(stderr, "volarik-report: cannot read the settings: %s\n", failure->c_str());
  }
  AppSettings settings;
  settings.language = english ? Language::English : stored.language;
  settings.floppies = floppies ? 1 : stored.floppies;
  settings.uncNames = unc ? 1 : stored.uncNames;

  DriveQueries* drives = platform.Drives();
  if (drives == nullptr) return 1;
  TableRecorder table;
  UsageTotals totals;
  RunDriveScan(*drives, table, settings, totals);
  // Only the sum row: nothing to show, as df says.
  if (table.rows.size() <= 1) {
    std::fputs("volarik-report: no file system to show\n", stderr);
    return Finish(1);
  }

  if (json) {
    Put(platform, FormatJsonReport(table, platform.Unreadable()));
    return Finish(0);
  }
  ReportStyle style;
  style.colour = WantsColour(platform);
  Put(platform, FormatTextReport(table, totals, settings.language, style));
  // The count of the file systems not listed, in the table's language.
  if (const int unreadable = platform.Unreadable(); unreadable > 0) {
    Put(platform, CountSentence(CountedText::Unreadable, unreadable, settings.language) + "\n");
  }
  return Finish(0);
}
