#include "platform/linux/toolkit_home.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/linux/mounts/drive_selection.h"
#include "platform/linux/mounts/mount_survey.h"
#include "platform/linux/mounts/mount_table.h"

namespace {

// A folder the toolkit reads, by the variable that names it and its place
// in the home when the variable does not.
struct ToolkitFolder {
  const char* variable;
  const char* inHome;  // nullptr: the home itself
};

constexpr ToolkitFolder kToolkitFolders[] = {
    {"HOME", nullptr},
    {"XDG_CONFIG_HOME", "/.config"},
    {"XDG_CACHE_HOME", "/.cache"},
    {"XDG_DATA_HOME", "/.local/share"},
};

std::string Absolute(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] == '/' ? value : "";
}

std::string PlaceOf(const ToolkitFolder& folder, const std::string& home) {
  std::string named = Absolute(folder.variable);
  if (!named.empty() || folder.inHome == nullptr || home.empty()) return named;
  return home + folder.inHome;
}

}  // namespace

ToolkitHome::ToolkitHome(const std::string& settingsPath,
                         const std::function<AskedFile()>& answer) {
  const std::string home = Absolute("HOME");
  if (home.empty()) return;
  const std::optional<MountTable> table = ReadMountTable();
  if (!table) return;
  const std::vector<CandidateMount> candidates = CandidateMounts(*table);
  const FileClaim settings = FileClaimOf(candidates, settingsPath);
  if (!settings.mayStall) return;
  // The folders on the settings file's mount; elsewhere its answer tells
  // nothing.
  std::vector<const ToolkitFolder*> held;
  for (const ToolkitFolder& folder : kToolkitFolders) {
    // A path below it, so that a folder that is a mount point is on that
    // mount.
    const std::string place = PlaceOf(folder, home);
    if (!place.empty() && FileClaimOf(candidates, place + "/").key == settings.key) {
      held.push_back(&folder);
    }
  }
  if (held.empty()) return;
  const AskedFile asked = answer();
  // Only a file system that did not answer; an asker that could not start
  // says nothing of it.
  if (asked.outcome != AskedFile::Outcome::NoAnswer || asked.error != 0) return;
  const std::string runtime = Absolute("XDG_RUNTIME_DIR");
  const std::string where =
      !runtime.empty() && !FileClaimOf(candidates, runtime + "/").mayStall ? runtime : "/tmp";
  std::string folder = where + "/volarik-home.XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) {
    said_ = where + ": " + std::strerror(errno) + "; the toolkit reads the home folder " + home +
            ", whose file system does not answer";
    return;
  }
  standIn_ = folder;
  for (const ToolkitFolder* place : held) {
    ::setenv(place->variable, (standIn_ + (place->inHome ? place->inHome : "")).c_str(), 1);
  }
  // The X libraries look for it in the home, which they no longer reach.
  if (held.front() == &kToolkitFolders[0] && Absolute("XAUTHORITY").empty() &&
      std::getenv("DISPLAY") != nullptr) {
    said_ =
        home + "/.Xauthority: its file system does not answer; the display is opened without it";
  }
}

void ToolkitHome::Remove() {
  if (standIn_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(standIn_, ignored);
  standIn_.clear();
}
