#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "settings/registry.h"
#include "survey/drive_queries.h"
#include "texts/language.h"

// A path whose drive the report cannot show, and why ("No such file or
// directory").
struct PathFailure {
  std::string path;
  std::string reason;
};

// What the console report needs of the system it runs on.
class ReportPlatform {
 public:
  virtual ~ReportPlatform() = default;
  // The drives, asked when first wanted (not for --help or --version); with
  // `paths`, only those that hold them, each path resolved under the scan's
  // deadline where a stuck lookup cannot hold the report. Null, with a line
  // on standard error, when the system cannot list them.
  virtual DriveQueries* Drives(const std::vector<std::string>& paths) = 0;
  // The paths of the last Drives() that could not be resolved; asked after
  // the scan.
  virtual std::vector<PathFailure> PathFailures() { return {}; }
  // The scan has asked the drives all it shows: what Drives() holds for
  // them may go. The path failures, Unreadable() and DrivesAsked() stay.
  virtual void ReleaseDrives() {}
  // Drives the user may not read.
  virtual int Unreadable() const { return 0; }
  // False when the drives were listed but not one could be asked for its
  // figures (no process could be had to ask them): the table shows them
  // without, and the run fails.
  virtual bool DrivesAsked() const { return true; }
  // The settings store, only read, once the drives are asked for (where
  // the settings file is read under the same deadline).
  virtual Registry& Store() = 0;
  // The language where the store holds none.
  virtual Language UnstoredLanguage() const { return Language::German; }
  // Standard output is a terminal that shows colour sequences.
  virtual bool OutputShowsColour() = 0;
  // Writes UTF-8 text to standard output; false (errno set where known) when
  // it could not be written.
  virtual bool WriteOutput(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  }
};

// The command: its options, the scan, the table or the JSON document, and
// the exit status (0; 1 for an error the system gave, with a line on
// standard error, also when there is no drive at all, none could be asked
// or a path cannot be resolved; 2 for a wrong option, type or sort key).
int RunReportCommand(int argc, char** argv, ReportPlatform& platform);
