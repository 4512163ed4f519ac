#pragma once

#include <string>
#include <vector>

#include "platform/linux/folder_removed_at_exit.h"

// The folders of the user as the window's toolkit and its libraries meet
// them: they look in them as they start, before any code of the program
// runs (the toolkit's logging rules in the configuration folder, the font
// configuration's files and caches, the X authority file in the home, the
// runtime folder), with plain lookups that never return while a folder's
// server stays away.
class ToolkitHome {
 public:
  // Takes the folders as the environment names them: HOME, XDG_CONFIG_HOME,
  // XDG_CACHE_HOME and XDG_DATA_HOME (or their places in the home) and
  // XDG_RUNTIME_DIR.
  ToolkitHome();
  ToolkitHome(const ToolkitHome&) = delete;
  ToolkitHome& operator=(const ToolkitHome&) = delete;

  // Their paths, each ending in "/"; empty for one not named.
  const std::vector<std::string>& Folders() const { return folders_; }

  // Points each folder whose file system did not answer (`stalled`, by the
  // index of Folders()) to an empty private folder of this run, for the
  // toolkit alone. The private folder goes with the process, however it
  // ends (a helper removes it once the process is gone).
  void StandInFor(const std::vector<bool>& stalled);

  // Removes the private folder, for an exit that runs no destructors too.
  void Remove() { standIn_.RemoveNow(); }

  // What the user is to be told of it; empty when nothing.
  const std::string& Said() const { return said_; }

 private:
  std::vector<std::string> folders_;
  FolderRemovedAtExit standIn_;
  std::string said_;
};
