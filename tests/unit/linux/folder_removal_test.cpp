#include "platform/linux/folder_removal.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "private_mounts.h"

namespace {

std::string TextOf(const std::string& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct RemovalCase {
  const char* name;
  // Fills the case's folder `d`; gives the path removed.
  std::function<std::string(const std::string& d)> made;
  bool removed;  // RemoveFolder's answer, and whether the path is gone
};

// A folder goes with all it holds, however deep its few levels, and the
// links in it go without what they name; a link given for the folder is not
// followed, and a folder nested past the levels it enters is left, its
// levels above with it. Beside each, a file and a folder of files outside,
// which the links name, stay as they were.
TEST(RemoveFolder, RemovesWhatIsInsideAndNothingElse) {
  const RemovalCase cases[] = {
      {"a tree with links out",
       [](const std::string& d) {
         std::filesystem::create_directories(d + "/private/.cache/fontconfig");
         std::ofstream(d + "/private/.cache/fontconfig/cache") << "cache";
         std::filesystem::create_directory_symlink(d + "/outside", d + "/private/outside");
         std::filesystem::create_symlink(d + "/outside/file", d + "/private/.cache/file");
         std::filesystem::create_directory_symlink("../../outside",
                                                   d + "/private/.cache/fontconfig/up");
         std::filesystem::create_directories(d + "/private/a/b/c/d/e/f/g/h");
         std::ofstream(d + "/private/a/b/c/d/e/f/g/h/file") << "deep";
         return d + "/private";
       },
       true},
      {"a link for the folder",
       [](const std::string& d) {
         std::filesystem::create_directory_symlink(d + "/outside", d + "/link");
         return d + "/link";
       },
       false},
      {"a folder that is gone", [](const std::string& d) { return d + "/gone"; }, true},
      {"folders past the levels entered",
       [](const std::string& d) {
         std::string deep = d + "/private";
         for (int level = 0; level < 40; ++level) deep += "/l";
         std::filesystem::create_directories(deep);
         std::ofstream(deep + "/file") << "deepest";
         return d + "/private";
       },
       false},
  };
  for (const RemovalCase& c : cases) {
    char made[] = "/tmp/volarik-removal-XXXXXX";
    ASSERT_NE(::mkdtemp(made), nullptr);
    const std::string d = made;
    std::filesystem::create_directories(d + "/outside/folder");
    std::ofstream(d + "/outside/file") << "file";
    std::ofstream(d + "/outside/folder/file") << "folder";
    const std::string path = c.made(d);
    EXPECT_EQ(RemoveFolder(path.c_str()), c.removed) << c.name;
    EXPECT_EQ(!std::filesystem::exists(std::filesystem::symlink_status(path)), c.removed) << c.name;
    EXPECT_EQ(TextOf(d + "/outside/file"), "file") << c.name;
    EXPECT_EQ(TextOf(d + "/outside/folder/file"), "folder") << c.name;
    std::filesystem::remove_all(d);
  }
}

// A mount inside the folder is left as it is, the rest goes: a bind of a
// folder elsewhere on the same file system keeps what it shows, and so does
// another file system mounted there.
TEST(RemoveFolder, LeavesWhatIsMountedInside) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace";
  char made[] = "/tmp/volarik-removal-XXXXXX";
  ASSERT_NE(::mkdtemp(made), nullptr);
  const std::string d = made;
  std::filesystem::create_directories(d + "/outside/folder");
  std::ofstream(d + "/outside/folder/file") << "folder";
  for (const char* inside : {"/private/bound", "/private/a/own", "/private/b"}) {
    std::filesystem::create_directories(d + inside);
  }
  std::ofstream(d + "/private/b/file") << "removed";
  const pid_t inNamespace = ::fork();
  ASSERT_GE(inNamespace, 0);
  if (inNamespace == 0) {
    std::string reason;
    if (EnterPrivateMounts({d}, reason) != MountNamespace::Private) ::_exit(77);
    const std::string own = d + "/private/a/own";
    if (::mount((d + "/outside/folder").c_str(), (d + "/private/bound").c_str(), nullptr, MS_BIND,
                nullptr) != 0 ||
        ::mount("none", own.c_str(), "tmpfs", 0, "size=1m") != 0) {
      ::_exit(2);
    }
    std::ofstream(own + "/file") << "own";
    const bool removed = RemoveFolder((d + "/private").c_str());
    const bool kept =
        TextOf(d + "/private/bound/file") == "folder" && TextOf(own + "/file") == "own";
    ::_exit(removed ? 3 : !kept ? 4 : std::filesystem::exists(d + "/private/b") ? 5 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(inNamespace, &status, 0), inNamespace);
  const bool noNamespace = WIFEXITED(status) && WEXITSTATUS(status) == 77;
  if (!noNamespace) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(TextOf(d + "/outside/folder/file"), "folder");
  }
  std::filesystem::remove_all(d);
  if (noNamespace) GTEST_SKIP() << "no mount namespace can be made here";
}

}  // namespace
