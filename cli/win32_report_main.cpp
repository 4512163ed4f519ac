// The drive survey on the console of Windows: the table of the program's
// window for its drive letters, with the window's bounded scan.
#include <windows.h>

#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/report_command.h"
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
    case ERROR_NO_DATA:
      return EPIPE;
    default:
      return EIO;
  }
}

class Win32Report : public ReportPlatform {
 public:
  DriveQueries* Drives(const std::vector<std::string>&) override { return &drives_; }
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
      const std::wstring wide = WideOfUtf8(text);
      const auto length = static_cast<DWORD>(wide.size());
      return ::WriteConsoleW(output, wide.data(), length, &written, nullptr) && written == length;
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
  Win32DriveQueries drives_;
  Win32Registry store_;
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

int main(int argc, char** argv) {
  // Drives that have no disk answer without a message box.
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  Win32Report platform;
  return RunReportCommand(argc, argv, platform);
}
