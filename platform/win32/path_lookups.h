#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Where each of the report's paths lies and whether it can be reached. The
// place comes from the path's text (GetFullPathNameW asks no drive); the
// lookup, which a share whose server is gone holds for a minute, runs on a
// thread of its own for each path, begun at once so that it runs beside the
// scan, and waited for until a deadline. A lookup still running then is
// left behind: it holds its own memory and touches nothing else.
class PathLookups {
 public:
  struct Place {
    std::string path;     // as given, UTF-8
    int driveNumber = 0;  // 1 for A:; 0 for a path on a share ("\\server\share\...")
    std::wstring share;   // of a path on a share: "\\SERVER\SHARE\", upper case
    // Why the path cannot be reached; empty when it can, or when its lookup
    // did not answer in time (its drive then shows what it answered).
    std::string failure;
  };

  explicit PathLookups(const std::vector<std::string>& paths);
  ~PathLookups();
  PathLookups(const PathLookups&) = delete;
  PathLookups& operator=(const PathLookups&) = delete;

  // The places, once the lookups have answered or `milliseconds` have
  // passed since they began.
  const std::vector<Place>& Wait(DWORD milliseconds);

 private:
  struct Lookup;
  std::vector<Place> places_;
  std::vector<Lookup*> lookups_;  // by place; null where there is none to wait for
  DWORD start_ = ::GetTickCount();
};

// Whether `share` (a place's, upper case) is the share `unc` of a drive
// ("\\server\share\" as DrivePathToUnc gives it), in any case.
bool PathOnShare(const std::wstring& share, const std::string& unc);
