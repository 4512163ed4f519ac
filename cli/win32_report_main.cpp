// The drive survey on the console of Windows: the table of the program's
// window for its drive letters, with the window's bounded scan.
#include <windows.h>

#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "cli/kept_drives.h"
#include "cli/report_command.h"
#include "platform/win32/leaving_threads.h"
#include "platform/win32/path_lookups.h"
#include "platform/win32/utf8_text.h"
#include "platform/win32/win32_drive_queries.h"
#include "platform/win32/win32_registry.h"

namespace {

// The C library's reason for a failed write, as a write(2) would give it.
int ErrnoOfWriteError(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_HANDLE:
      return EBADF;  // an output not open for writing
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:             // a pipe whose reader has gone, on Windows
    case ERROR_PIPE_NOT_CONNECTED:  // the same under Wine
      return EPIPE;
    default:
      return EIO;
  }
}

class Win32Report : public ReportPlatform {
 public:
  // With paths, the drives that hold them: each path is looked up beside the
  // scan, and waited for until the scan's deadline.
  DriveQueries* Drives(const std::vector<std::string>& paths) override {
    if (paths.empty()) return &drives_;
    lookups_.emplace(paths);
    kept_.emplace(drives_, [this](const ListedDrive& drive) { return HoldsAPath(drive); });
    return &*kept_;
  }
  std::vector<PathFailure> PathFailures() override {
    std::vector<PathFailure> failures;
    if (!lookups_) return failures;
    WaitForThePaths();
    for (std::size_t i = 0; i < places_.size(); ++i) {
      const PathLookups::Place& place = places_[i];
      if (!place.failure.empty()) {
        failures.push_back({place.path, place.failure});
      } else if (!found_[i]) {
        const char* reason =
            place.driveNumber != 0 ? "No such drive" : "No drive is connected to its share";
        failures.push_back({place.path, reason});
      }
    }
    return failures;
  }
  Registry& Store() override { return store_; }
  // A console that takes colour sequences (Windows 10 and later).
  bool OutputShowsColour() override {
    if (_isatty(_fileno(stdout)) == 0) return false;
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    return ::GetConsoleMode(output, &mode) &&
           ::SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  // A console shows the text as UTF-16, whatever its code page; a file or
  // pipe gets the UTF-8 bytes. Without a standard output there is nothing
  // to write to: an error, as on Linux.
  bool WriteOutput(const std::string& text) override {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) {
      errno = EBADF;
      return false;
    }
    DWORD written = 0;
    DWORD mode = 0;
    if (::GetConsoleMode(output, &mode)) {
      const WideText wide(text);
      const auto length = static_cast<DWORD>(wide.size());
      return ::WriteConsoleW(output, wide.c_str(), length, &written, nullptr) && written == length;
    }
    // Windows' line ends in a file.
    std::string lines;
    lines.reserve(text.size() + text.size() / 32);
    for (const char c : text) {
      if (c == '\n') lines += '\r';
      lines += c;
    }
    // A short write (a disk that fills up) is followed by one for the rest,
    // whose failure gives the reason; one that writes nothing finds no room.
    for (std::size_t done = 0; done < lines.size(); done += written) {
      if (!::WriteFile(output, lines.data() + done, static_cast<DWORD>(lines.size() - done),
                       &written, nullptr)) {
        errno = ErrnoOfWriteError(::GetLastError());
        return false;
      }
      if (written == 0) {
        errno = ENOSPC;
        return false;
      }
    }
    return true;
  }

 private:
  void WaitForThePaths() {
    if (!places_.empty()) return;
    places_ = lookups_->Wait(static_cast<DWORD>(kScanDeadline.count()));
    found_.assign(places_.size(), false);
  }

  bool HoldsAPath(const ListedDrive& drive) {
    WaitForThePaths();
    bool holds = false;
    for (std::size_t i = 0; i < places_.size(); ++i) {
      const PathLookups::Place& place = places_[i];
      const bool here = place.failure.empty() &&
                        (place.driveNumber != 0
                             ? RootPath(place.driveNumber) == drive.root
                             : drive.answers.unc && PathOnShare(place.share, *drive.answers.unc));
      found_[i] = found_[i] || here;
      holds = holds || here;
    }
    return holds;
  }

  Win32DriveQueries drives_;
  Win32Registry store_;
  std::optional<PathLookups> lookups_;
  std::optional<KeptDrives> kept_;
  std::vector<PathLookups::Place> places_;
  std::vector<bool> found_;  // by place: a drive listed holds it
};

}  // namespace

// An exception nothing catches is a fault of the report: said in one line.
// In place of the run-time's handler, which names the exception's type and
// brings a demangler, a fifth of the program.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
  std::fputs("volarik-report: internal error\n", stderr);
  std::abort();
}
}  // namespace __gnu_cxx

// The arguments as UTF-8, whatever the ANSI code page: a path may hold any
// character.
int wmain(int argc, wchar_t** argv) {
  // Drives that have no disk answer without a message box.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8OfWide(argv[i]));
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  Win32Report platform;
  const int status = RunReportCommand(argc, pointers.data(), platform);
  // A worker still ending as the process ends brings it down under Wine.
  AwaitLeavingThreads();
  return status;
}
