#include "platform/linux/toolkit_home.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// A folder the toolkit reads, by the variable that names it and its place
// in the home when the variable does not.
struct ToolkitFolder {
  const char* variable;
  const char* inHome;  // nullptr: none
};

constexpr ToolkitFolder kToolkitFolders[] = {
    {"HOME", nullptr},
    {"XDG_CONFIG_HOME", "/.config"},
    {"XDG_CACHE_HOME", "/.cache"},
    {"XDG_DATA_HOME", "/.local/share"},
    {"XDG_RUNTIME_DIR", nullptr},
};
constexpr std::size_t kHome = 0;
constexpr std::size_t kRuntime = std::size(kToolkitFolders) - 1;

std::string Absolute(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] == '/' ? value : "";
}

std::string PlaceOf(const ToolkitFolder& folder, const std::string& home) {
  std::string named = Absolute(folder.variable);
  if (!named.empty() || folder.inHome == nullptr || home.empty()) return named;
  return home + folder.inHome;
}

// A new folder of this run's alone in `where`; empty (errno set) where none
// can be made.
std::string PrivateFolderIn(const std::string& where) {
  std::string folder = where + "/volarik-home.XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) return {};
  return folder;
}

}  // namespace

ToolkitHome::ToolkitHome() {
  const std::string home = Absolute("HOME");
  for (const ToolkitFolder& folder : kToolkitFolders) {
    const std::string place = PlaceOf(folder, home);
    folders_.push_back(place.empty() ? place : place + "/");
  }
}

void ToolkitHome::StandInFor(const std::vector<bool>& stalled) {
  bool any = false;
  for (std::size_t f = 0; f < folders_.size() && f < stalled.size(); ++f) any = any || stalled[f];
  if (!any) return;
  const std::string runtime = Absolute("XDG_RUNTIME_DIR");
  std::string where = !runtime.empty() && !stalled[kRuntime] ? runtime : "/tmp";
  std::string folder = PrivateFolderIn(where);
  // A runtime folder of a session that has ended, or another user's: /tmp.
  if (folder.empty() && where != "/tmp") folder = PrivateFolderIn(where = "/tmp");
  if (folder.empty()) {
    said_ = where + ": " + std::strerror(errno) + "; the toolkit reads folders whose file " +
            "system does not answer";
    return;
  }
  if (const int error = standIn_.Start(folder); error != 0) {
    said_ = folder + ": " + std::strerror(error) + "; it is removed only when the window ends";
  }
  for (std::size_t f = 0; f < folders_.size(); ++f) {
    if (!stalled[f]) continue;
    const ToolkitFolder& place = kToolkitFolders[f];
    // The runtime folder is the private folder itself, which is the user's
    // alone, as the toolkit checks.
    ::setenv(place.variable, (folder + (place.inHome ? place.inHome : "")).c_str(), 1);
  }
  // The X libraries look for it in the home, which they no longer reach.
  if (stalled[kHome] && Absolute("XAUTHORITY").empty() && std::getenv("DISPLAY") != nullptr) {
    said_ = folders_[kHome] +
            ".Xauthority: its file system does not answer; the display is opened without it";
  }
}
