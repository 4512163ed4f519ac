#pragma once

#include <cstdio>
#include <string>

#include "settings/registry.h"
#include "survey/drive_queries.h"
#include "texts/language.h"

// What the console report needs of the system it runs on.
class ReportPlatform {
 public:
  virtual ~ReportPlatform() = default;
  // The drives, asked when first wanted (not for --help or --version); null,
  // with a line on standard error, when the system cannot list them.
  virtual DriveQueries* Drives() = 0;
  // Drives the user may not read.
  virtual int Unreadable() const { return 0; }
  // The settings store, only read.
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
// standard error, also when there is no drive at all; 2 for a wrong option).
int RunReportCommand(int argc, char** argv, ReportPlatform& platform);
