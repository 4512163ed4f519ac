#include "platform/linux/folder_removal.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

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

}  // namespace
