#pragma once

#include <functional>
#include <string>

#include "platform/linux/mounts/mount_asker.h"

// The home folder as the window's toolkit and its libraries meet it: they
// look in it as they start, before any code of the program runs (the
// toolkit's logging rules in the configuration folder, the font
// configuration's files and caches, the X authority file), with plain
// lookups that never return while the home's server stays away.
class ToolkitHome {
 public:
  // Where a folder that they read (HOME, and XDG_CONFIG_HOME, XDG_CACHE_HOME
  // and XDG_DATA_HOME or their places in it) lies on a mount that may stall
  // and that holds the settings file `settingsPath` too, waits for the
  // settings file's answer (`answer`, which comes within the scan's
  // deadline); when its file system did not answer, points those folders to
  // an empty private folder of this run, for the toolkit alone. Elsewhere it
  // waits for nothing.
  ToolkitHome(const std::string& settingsPath, const std::function<AskedFile()>& answer);
  ToolkitHome(const ToolkitHome&) = delete;
  ToolkitHome& operator=(const ToolkitHome&) = delete;
  ~ToolkitHome() { Remove(); }

  // Removes the private folder, for an exit that runs no destructors too.
  void Remove();

  // What the user is to be told of it; empty when nothing.
  const std::string& Said() const { return said_; }

 private:
  std::string standIn_;
  std::string said_;
};
