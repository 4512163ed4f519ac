#include "platform/linux/folder_removed_at_exit.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "private_mounts.h"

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

// Starts the removal of `folder` in a child, which is then ended with
// `signal` (0: it exits without running a destructor) and reaped. False
// when the removal could not be started.
bool StartedAndEnded(const std::string& folder, int signal) {
  int ready[2];
  if (::pipe(ready) != 0) return false;
  const pid_t process = ::fork();
  if (process < 0) return false;
  if (process == 0) {
    FolderRemovedAtExit removed;
    const char started = removed.Start(folder) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &started, 1);
    if (signal == 0) ::_exit(0);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char started = 0;
  const bool told = ::read(ready[0], &started, 1) == 1;
  ::close(ready[0]);
  if (signal != 0) ::kill(process, signal);
  int status = 0;
  return ::waitpid(process, &status, 0) == process && told && started == 'y';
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
    EXPECT_TRUE(StartedAndEnded(folder, c.signal)) << c.name;
    EXPECT_TRUE(GoneWithin(folder)) << c.name;
    std::filesystem::remove_all(folder);
  }
}

// Where the system has no program to remove folders with (PATH empty and
// /bin/rm an empty file, in a mount namespace of the case's own), the folder
// of a process killed with SIGKILL goes all the same, however deep; the
// links planted in it go, and what they name stays as it was, a folder
// behind a link as much as a file.
TEST(FolderRemovedAtExit, GoesWithoutTheSystemsProgramsAndLeavesWhatItsLinksName) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
  const std::string folder = FilledFolder();
  const std::string outside = FilledFolder();
  ASSERT_FALSE(folder.empty() || outside.empty());
  const std::string kept = outside + "/.cache/fontconfig/cache";
  std::filesystem::create_directory_symlink(outside, folder + "/outside");
  std::filesystem::create_symlink(kept, folder + "/.cache/cache");
  std::filesystem::create_directory_symlink(outside + "/.cache", folder + "/.cache/fontconfig/up");
  std::filesystem::create_directories(folder + "/a/b/c/d/e/f/g/h");
  std::ofstream(folder + "/a/b/c/d/e/f/g/h/file") << "deep";
  const std::string empty = outside + "/empty";
  std::ofstream(empty).flush();
  const pid_t inNamespace = ::fork();
  ASSERT_GE(inNamespace, 0);
  if (inNamespace == 0) {
    std::string reason;
    if (EnterPrivateMounts({folder, outside}, reason) != MountNamespace::Private) ::_exit(77);
    const bool hidden = ::mount(empty.c_str(), "/bin/rm", nullptr, MS_BIND, nullptr) == 0 &&
                        ::access("/bin/rm", X_OK) != 0 && ::setenv("PATH", "", 1) == 0;
    ::_exit(!hidden ? 2 : StartedAndEnded(folder, SIGKILL) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(inNamespace, &status, 0), inNamespace);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(outside);
    GTEST_SKIP() << "no mount namespace can be made here";
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(GoneWithin(folder));
  std::ifstream stays(kept);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stays), {}), "cache");
  std::filesystem::remove_all(folder);
  std::filesystem::remove_all(outside);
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
