#include "platform/linux/folder_removed_at_exit.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

// A private folder with a file in a folder of its own, as the toolkit
// leaves one (its font cache).
std::string FilledFolder() {
  char name[] = "/tmp/volarik-removed-XXXXXX";
  if (::mkdtemp(name) == nullptr) return {};
  std::filesystem::create_directories(std::string(name) + "/.cache/fontconfig");
  std::ofstream(std::string(name) + "/.cache/fontconfig/cache") << "cache";
  return name;
}

// Bounded for a busy machine: the helper runs once its caller is gone.
bool GoneWithin(const std::string& folder) {
  for (int look = 0; look < 1500 && std::filesystem::exists(folder); ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return !std::filesystem::exists(folder);
}

struct EndCase {
  const char* name;
  int signal;  // 0: an exit that runs no destructor
};

// However its process ends, the folder goes with it, whatever it holds.
TEST(FolderRemovedAtExit, GoesHoweverItsProcessEnds) {
  const EndCase cases[] = {{"SIGTERM", SIGTERM}, {"SIGKILL", SIGKILL}, {"_exit", 0}};
  for (const EndCase& c : cases) {
    const std::string folder = FilledFolder();
    ASSERT_FALSE(folder.empty());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t process = ::fork();
    ASSERT_GE(process, 0);
    if (process == 0) {
      FolderRemovedAtExit removed;
      const char started = removed.Start(folder) == 0 ? 'y' : 'n';
      (void)!::write(ready[1], &started, 1);
      if (c.signal == 0) ::_exit(0);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char started = 0;
    ASSERT_EQ(::read(ready[0], &started, 1), 1) << c.name;
    ::close(ready[0]);
    EXPECT_EQ(started, 'y') << c.name;
    if (c.signal != 0) ::kill(process, c.signal);
    int status = 0;
    ASSERT_EQ(::waitpid(process, &status, 0), process) << c.name;
    EXPECT_TRUE(GoneWithin(folder)) << c.name;
    std::filesystem::remove_all(folder);
  }
}

// Removed by its owner, the folder is gone at once and the helper has
// ended: no child of the process is left.
TEST(FolderRemovedAtExit, RemovedNowLeavesNoChild) {
  const std::string folder = FilledFolder();
  ASSERT_FALSE(folder.empty());
  {
    FolderRemovedAtExit removed;
    ASSERT_EQ(removed.Start(folder), 0);
    removed.RemoveNow();
    EXPECT_FALSE(std::filesystem::exists(folder));
  }
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
