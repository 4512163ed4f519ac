// The drive survey on the console of Windows: the table of the program's
// window for its drive letters, with the window's bounded scan.
#include <windows.h>

#include <io.h>

#include <cstdio>

#include "cli/report_command.h"
#include "platform/win32/win32_drive_queries.h"
#include "platform/win32/win32_registry.h"

namespace {

class Win32Report : public ReportPlatform {
 public:
  DriveQueries* Drives() override { return &drives_; }
  Registry& Store() override { return store_; }
  // A console that takes colour sequences (Windows 10 and later).
  bool OutputShowsColour() override {
    if (_isatty(_fileno(stdout)) == 0) return false;
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    return ::GetConsoleMode(output, &mode) &&
           ::SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }

 private:
  Win32DriveQueries drives_;
  Win32Registry store_;
};

}  // namespace

int main(int argc, char** argv) {
  // Drives that have no disk answer without a message box.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  Win32Report platform;
  return RunReportCommand(argc, argv, platform);
}
