/*
 * Checks a settings store that keeps registry keys and values as regedit text in a file, by
 * running it on real files and comparing bytes. Data goes in through a key opened for writing, or
 * as text planted directly on disk, and comes out through a newly opened store or as the raw file.
 * The fixture's helpers open a new store per call, so what they read has been through the file;
 * tests of state inside a store, such as a kept failure or a text read ahead, hold on to one store
 * instead. Forked children stand in for a second writer and for a process that dies in the middle
 * of a write.
 */
#include "platform/linux/registry_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "settings/settings_store.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives a test its own folder on disk and helpers to look at the store file from both sides, as
// text and as values.
class RegistryFileTest : public testing::Test {
 protected:
  // The process id and the test name keep the folders of test processes running side by side
  // apart. A folder left by an earlier run is cleared first. The "volarik" subfolder is
  // deliberately absent here: a first write has to make it.
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("volarik-registry-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    path_ = (folder_ / "volarik" / "registry.reg").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Binary mode keeps CR, NUL and byte order mark as they are on disk. A missing file gives an
  // empty string, not an error.
  std::string Text() const {
    std::ifstream file(path_, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the test goes on.
  void WriteText(const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
    std::ofstream(path_, std::ios::binary) << text;
  }
  // Opens a new store, so the value comes from the file and not from memory. A missing key and a
  // missing value both give nullopt, while a value of no bytes gives an empty vector. The 400-byte
  // buffer is cut to the size QueryValue reports.
  std::optional<Bytes> Read(const char* name) {
    RegistryFile store(path_);
    const auto key = store.OpenForReading(kSettingsKeyPath);
    if (!key) return std::nullopt;
    Bytes data(400);
    std::uint32_t size = 0;
    if (!key->QueryValue(name, data.data(), 400, size)) return std::nullopt;
    data.resize(size);
    return data;
  }
  // Uses the key without a null check, so it suits only paths that can be opened for writing. The
  // key is a temporary that ends with the statement, so a rewrite done on its release is finished
  // when Write returns. SetValue's result is dropped: callers read back instead.
  void Write(const char* name, std::uint32_t type, const Bytes& data) {
    RegistryFile store(path_);
    store.OpenForWriting(kSettingsKeyPath, kSettingsKeyClass)
        ->SetValue(name, type, data.data(), static_cast<std::uint32_t>(data.size()));
  }

  // Written out by hand, so a change to the key's path or root shows up as a difference in the
  // text. It ends in a newline so that value lines can follow directly.
  static constexpr const char* kSection =
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Merrow Software\\Volarik]\n";
  std::filesystem::path folder_;
  std::string path_;
};

TEST_F(RegistryFileTest, KeepsTheSettingsByteForByteInAnImportableFile) {
  RegistryFile store(path_);
  AppSettings settings;
  // With no file yet, loading stores the default widths: that is where the six "spalte" lines
  // below come from, 0x5a being 90 and 0x2f 47. StoreOptions adds the four texts after them,
  // filled with NULs to 11 bytes, so "aus" has eight zeros behind it.
  LoadSettings(store, settings);
  StoreOptions(store, {Language::English, 0, 1, 0});

  EXPECT_EQ(Text(), std::string("REGEDIT4\n\n") + kSection +
                        "\"spalte0\"=dword:0000005a\n"
                        "\"spalte1\"=dword:0000002f\n"
                        "\"spalte2\"=dword:0000001e\n"
                        "\"spalte3\"=dword:00000030\n"
                        "\"spalte4\"=dword:00000030\n"
                        "\"spalte5\"=dword:00000030\n"
                        "\"sprache\"=hex(1):65,6e,67,6c,69,73,63,68,00,00,00\n"
                        "\"floppies\"=hex(1):61,75,73,00,00,00,00,00,00,00,00\n"
                        "\"netznamen\"=hex(1):65,69,6e,00,00,00,00,00,00,00,00\n"
                        "\"spaltenbreite\"=hex(1):61,75,73,00,00,00,00,00,00,00,00\n");
  AppSettings again;
  LoadSettings(store, again);
  EXPECT_EQ(again.language, Language::English);
  EXPECT_EQ(again.uncNames, 1);
  EXPECT_EQ(again.columnWidths, DefaultColumnWidths);
}

// The shapes cover texts with padding, with one NUL, with none and with no bytes at all, a dword
// of five bytes, which eight hex digits cannot hold, and a name whose quote and backslash need
// escaping.
TEST_F(RegistryFileTest, RoundTripsEveryValueShape) {
  const struct {
    const char* name;
    std::uint32_t type;
    Bytes data;
  } shapes[] = {
      {"eleven", 1, {'e', 'i', 'n', 0, 0, 0, 0, 0, 0, 0, 0}},
      {"four", 1, {'e', 'i', 'n', 0}},
      {"noNul", 1, {'e', 'i', 'n'}},
      {"empty", 1, {}},
      {"width", 4, {0x5a, 0, 0, 0}},
      {"negative", 4, {0xff, 0xff, 0xff, 0xff}},
      {"longDword", 4, {1, 2, 3, 4, 5}},
      {"binary", 3, {0, 0xff, 0x80}},
      {"quote\"and\\slash", 1, {'x', 0}},
  };
  // All values are written before the first is read, so a later write that harmed an earlier value
  // would show.
  for (const auto& shape : shapes) Write(shape.name, shape.type, shape.data);
  for (const auto& shape : shapes) EXPECT_EQ(Read(shape.name), shape.data) << shape.name;
}

TEST_F(RegistryFileTest, MissingFileOrKeyReadsAsMissing) {
  EXPECT_EQ(Read("spalte0"), std::nullopt);
  // The value exists, but under another key: a lookup that ignored the section would find 1 here.
  WriteText("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n\"spalte0\"=dword:00000001\n");
  EXPECT_EQ(Read("spalte0"), std::nullopt);
}

TEST_F(RegistryFileTest, DamagedLinesReadAsMissingAndSurviveAWrite) {
  // The length is given because the text has a NUL as its fourth byte, where a plain literal would
  // end. 14 counts the 13 bytes spelled out and the literal's own terminator.
  const std::string junk("\x01\x02\xff\x00garbage=\x7f", 14);
  WriteText(std::string("REGEDIT4\n\n") + kSection + "\"spalte0\"=dword:00000064\n" + junk +
            "\n\"spalte1\"=dword:zz\n\"spalte2\"=hex(4):01,0\n\"spalte3\"=hex(4):3c,00,00,00\n" +
            "\"spalte4\"=hex(1):65,6e,\\\n");
  EXPECT_EQ(Read("spalte0"), (Bytes{0x64, 0, 0, 0}));
  EXPECT_EQ(Read("spalte1"), std::nullopt);
  // A single hex digit counts as a byte, and a type 4 value of two bytes comes back as two, not
  // padded to four.
  EXPECT_EQ(Read("spalte2"), (Bytes{1, 0}));
  EXPECT_EQ(Read("spalte3"), (Bytes{0x3c, 0, 0, 0}));
  EXPECT_EQ(Read("spalte4"), std::nullopt);  // cut off in its continuation

  // The file still ends in a value that asks for a continuation line. The new value must not be
  // taken for that continuation, and the unreadable bytes must come through the rewrite unchanged.
  Write("spalte5", 4, {0x30, 0, 0, 0});
  EXPECT_EQ(Read("spalte0"), (Bytes{0x64, 0, 0, 0}));
  EXPECT_EQ(Read("spalte3"), (Bytes{0x3c, 0, 0, 0}));
  EXPECT_EQ(Read("spalte5"), (Bytes{0x30, 0, 0, 0}));
  EXPECT_THAT(Text(), testing::HasSubstr(junk));
}

// A file of another key that ends in a value cut off in its continuation:
// the key the write appends does not run on into that value.
TEST_F(RegistryFileTest, AKeyAppendedAfterACutOffValueStandsOnItsOwn) {
  // Two backslashes: one stays when the continuation's is taken off.
  const std::string cutOff = "\"other\"=hex(1):65,6e,\\\\";
  WriteText("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n" + cutOff);
  Write("spalte0", 4, {0x5a, 0, 0, 0});
  EXPECT_EQ(Read("spalte0"), (Bytes{0x5a, 0, 0, 0}));
  // The planted text has no final newline. The write ends that line, leaves a blank one and then
  // starts its section, with both backslashes still in place.
  EXPECT_THAT(Text(), testing::HasSubstr(cutOff + "\n\n" + kSection));
  // A second write has to find the section the first one appended, and leave its value alone.
  Write("spalte1", 4, {0x2f, 0, 0, 0});
  EXPECT_EQ(Read("spalte0"), (Bytes{0x5a, 0, 0, 0}));
  EXPECT_EQ(Read("spalte1"), (Bytes{0x2f, 0, 0, 0}));
}

TEST_F(RegistryFileTest, ADuplicateValueReadsAsItsLastLineAndAWriteLeavesOne) {
  WriteText(std::string("REGEDIT4\n\n") + kSection +
            "\"sprache\"=hex(1):64,00\n\"sprache\"=hex(1):65,00\n");
  EXPECT_EQ(Read("sprache"), (Bytes{'e', 0}));
  Write("sprache", 1, {'x', 0});
  EXPECT_EQ(Read("sprache"), (Bytes{'x', 0}));
  const std::string text = Text();
  // The first and the last place of the name are the same, so it stands in the file once; the read
  // above has shown that it is there.
  EXPECT_EQ(text.find("\"sprache\""), text.rfind("\"sprache\""));
}

TEST_F(RegistryFileTest, AValueOfTheWrongTypeIsReadAsTheSettingsRulesSay) {
  // A text where a width belongs does not read: the defaults are written over it.
  WriteText(std::string("REGEDIT4\n\n") + kSection +
            "\"spalte0\"=hex(1):62,72,65,69,74,00\n\"spalte1\"=dword:00000063\n");
  RegistryFile store(path_);
  AppSettings settings;
  LoadSettings(store, settings);
  EXPECT_EQ(settings.columnWidths, DefaultColumnWidths);
  EXPECT_EQ(Read("spalte0"), (Bytes{90, 0, 0, 0}));
  // The stored 0x63, or 99, was a readable width, yet it is replaced by the default 47 as well:
  // one width that does not read resets them all.
  EXPECT_EQ(Read("spalte1"), (Bytes{47, 0, 0, 0}));
}

// A write has to keep the values already in the file, so two writers that both start from the same
// old text would lose one of the two changes. With 100 values from each side, a gap in the locking
// is likely to show as a missing name.
TEST_F(RegistryFileTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kValuesEach = 100;
  pid_t children[2];
  for (int child = 0; child < 2; ++child) {
    children[child] = ::fork();
    if (children[child] == 0) {
      for (int i = 0; i < kValuesEach; ++i) {
        const std::string name = std::string(child == 0 ? "a" : "b") + std::to_string(i);
        // The first byte holds the count and the last the writer, so b7 is {7, 0, 0, 1} and a
        // value that ended up under another name is noticed. The child leaves by _exit, which
        // skips the test framework's and the fixture's cleanup in the copied process.
        Write(name.c_str(), 4,
              {static_cast<std::uint8_t>(i), 0, 0, static_cast<std::uint8_t>(child)});
      }
      ::_exit(0);
    }
  }
  for (const pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal has no exit status, so WIFEXITED is asked first.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int child = 0; child < 2; ++child) {
    for (int i = 0; i < kValuesEach; ++i) {
      const std::string name = std::string(child == 0 ? "a" : "b") + std::to_string(i);
      EXPECT_EQ(Read(name.c_str()),
                (Bytes{static_cast<std::uint8_t>(i), 0, 0, static_cast<std::uint8_t>(child)}))
          << name;
    }
  }
}

TEST_F(RegistryFileTest, AWriteThatDiesHalfWayLeavesTheOldFileWhole) {
  Write("spalte0", 4, {90, 0, 0, 0});
  Write("sprache", 1, {'d', 0});
  const std::string before = Text();
  const pid_t child = ::fork();
  if (child == 0) {
    RegistryFile store(path_);
    // The hook ends the process in the middle of the rewrite, without destructors or flushing.
    // Status 0 can only come from here: if the hook were not called, the child would reach
    // _exit(1) below and the parent's check would fail.
    store.onHalfWritten = [](int) { ::_exit(0); };
    const Bytes data = {'e', 'n', 'g', 'l', 'i', 's', 'c', 'h', 0, 0, 0};
    store.OpenForWriting(kSettingsKeyPath, kSettingsKeyClass)
        ->SetValue("sprache", 1, data.data(), 11);
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(Read("sprache"), (Bytes{'d', 0}));
  // Lists the names in the store's folder, sorted because a directory iterator gives them in no
  // particular order.
  const auto beside = [this] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_ / "volarik")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> leftOver = beside();
  ASSERT_EQ(leftOver.size(), 3u);  // the file, its lock and the half-written rewrite

  // The next rewrite removes it, and no other file beside the store.
  for (const char* other : {"registry.reg.bak", "registry.reg.Ab12C", "other.reg.Ab12Cd"}) {
    // Near misses of a leftover's name: another ending, a suffix one character shorter, and
    // another file's name in front. The cleanup has to be narrow enough to spare all three.
    std::ofstream(folder_ / "volarik" / other) << "x";
  }
  Write("spalte1", 4, {47, 0, 0, 0});
  // Five names are left: the store, its lock and the three strangers. The half-written rewrite is
  // gone, while the lock file stays between writes.
  EXPECT_EQ(beside(),
            (std::vector<std::string>{"other.reg.Ab12Cd", "registry.reg", "registry.reg.Ab12C",
                                      "registry.reg.bak", "registry.reg.lock"}));
}

TEST_F(RegistryFileTest, AnUnwritableFolderGivesNoKeyToWrite) {
  // Nobody can create folders in /proc, not even root, so the result does not depend on who runs
  // the tests.
  RegistryFile store("/proc/volarik/registry.reg");
  EXPECT_EQ(store.OpenForWriting(kSettingsKeyPath, kSettingsKeyClass), nullptr);
  // StoreOptions gets no key from this store and has to cope with that; the reason waits in the
  // store until TakeFailure fetches it.
  StoreOptions(store, {Language::English, 1, 1, 1});
  EXPECT_THAT(store.TakeFailure(), testing::Optional(testing::HasSubstr("cannot be written")));
}

// A file planted where an older writer put its temporary file, or at the
// lock's name, redirects nothing.
TEST_F(RegistryFileTest, PlantedLinksRedirectNoWrite) {
  WriteText("REGEDIT4\n\n");
  const std::string victim = (folder_ / "victim").string();
  std::ofstream(victim) << "precious\n";
  std::filesystem::create_symlink(victim, path_ + ".tmp." + std::to_string(::getpid()));
  Write("sprache", kRegistryString, {'d', 0});
  EXPECT_EQ(Read("sprache"), (Bytes{'d', 0}));

  std::filesystem::create_symlink(victim, path_ + ".lock.new");
  std::filesystem::remove(path_ + ".lock");
  // The link is made under a side name and then renamed into place. A rename moves the link
  // itself, not the file it points to.
  std::filesystem::rename(path_ + ".lock.new", path_ + ".lock");
  RegistryFile store(path_);
  const std::uint8_t data[] = {'e', 0};
  // Opening still gives a key although the lock is a link. The refusal comes with the write, and
  // the value stored before, 'd', has to be what reads afterwards.
  store.OpenForWriting(kSettingsKeyPath, kSettingsKeyClass)
      ->SetValue("sprache", kRegistryString, data, sizeof(data));
  EXPECT_THAT(store.TakeFailure(), testing::Optional(testing::HasSubstr("lock")));
  std::ifstream file(victim);
  std::string text;
  std::getline(file, text);
  EXPECT_EQ(text, "precious");
  EXPECT_EQ(Read("sprache"), (Bytes{'d', 0}));
}

// A store kept in a dotfiles folder through a link stays a link.
TEST_F(RegistryFileTest, AStoreThatIsALinkIsWrittenThroughToItsFile) {
  const std::filesystem::path dotfiles = folder_ / "dotfiles" / "registry.reg";
  std::filesystem::create_directories(dotfiles.parent_path());
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
  std::ofstream(dotfiles) << "REGEDIT4\n\n";
  std::filesystem::create_symlink(dotfiles, path_);
  Write("floppies", kRegistryString, {'e', 'i', 'n', 0});
  // is_symlink looks at the path itself without following it. A rewrite renamed over path_ would
  // put a plain file there and leave the dotfiles copy as it was.
  EXPECT_TRUE(std::filesystem::is_symlink(path_));
  EXPECT_EQ(Read("floppies"), (Bytes{'e', 'i', 'n', 0}));
  std::ifstream file(dotfiles);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_THAT(text.str(), testing::HasSubstr("\"floppies\"=hex(1):65,69,6e,00"));
}

// A text read ahead stands for the file, asked for once, until the store
// writes: from then on the file is read.
TEST_F(RegistryFileTest, ATextReadAheadStandsForTheFileUntilAWrite) {
  WriteText(std::string("REGEDIT4\n\n") + kSection + "\"sprache\"=\"englisch\"\n");
  RegistryFile store(path_);
  int asked = 0;
  // The file says "englisch" and the text read ahead says "deutsch", so the language returned
  // tells which of the two was read.
  store.ReadAheadUntilWritten([&asked] {
    ++asked;
    return RegistryFile::Text{std::string("REGEDIT4\n\n") + kSection + "\"sprache\"=\"deutsch\"\n",
                              ""};
  });
  const auto language = [&store] { return ReadStoredOptions(store, Language::English).language; };
  EXPECT_EQ(language(), Language::German);
  EXPECT_EQ(language(), Language::German);
  EXPECT_EQ(asked, 1);
  EXPECT_THAT(Text(), testing::HasSubstr("englisch"));

  // The size is added to the file's own text, not to the one read ahead: had that been written
  // out, the language would still be German. The count stays at 1, so the callback is not asked
  // again after the write.
  SaveWindowSize(store, {400, 300});
  EXPECT_EQ(language(), Language::English);
  EXPECT_EQ(ReadWindowSize(store), (WindowSize{400, 300}));
  EXPECT_EQ(asked, 1);
}

// What the store cannot read, it says, and a write does not replace it.
TEST_F(RegistryFileTest, AFileThatCannotBeReadIsReportedAndNotReplaced) {
  // 17 << 20 is 17 MiB of semicolons, one mebibyte over the limit. They form a single comment
  // line, so only the size can be the reason for the refusal.
  const std::string large = "REGEDIT4\n\n" + std::string(17 << 20, ';') + "\n";
  WriteText(large);
  RegistryFile store(path_);
  EXPECT_EQ(store.OpenForReading(kSettingsKeyPath), nullptr);
  // TakeFailure also clears the failure, so the one found after SetValue below belongs to the
  // write and not to this read.
  EXPECT_THAT(store.TakeFailure(), testing::Optional(testing::HasSubstr("larger than 16 MiB")));
  const std::uint8_t data[] = {'e', 0};
  store.OpenForWriting(kSettingsKeyPath, kSettingsKeyClass)
      ->SetValue("sprache", kRegistryString, data, sizeof(data));
  EXPECT_THAT(store.TakeFailure(), testing::Optional(testing::StartsWith(path_ + ": ")));
  EXPECT_EQ(Text(), large);
}

TEST_F(RegistryFileTest, AKeyOutlivesItsStore) {
  std::unique_ptr<RegistryKey> key;
  {
    RegistryFile store(path_);
    // A hook is set so that the key has one to call after the store is gone. The key must
    // therefore own, or share, all it uses of the store.
    store.onHalfWritten = [](int) {};
    key = store.OpenForWriting(kSettingsKeyPath, kSettingsKeyClass);
  }
  const std::uint8_t data[] = {'e', 0};
  EXPECT_TRUE(key->SetValue("sprache", kRegistryString, data, sizeof(data)));
  // The key is released before the read, so that a rewrite put off until its end is in the file.
  key.reset();
  EXPECT_EQ(Read("sprache"), (Bytes{'e', 0}));
}

// All values of one key go into one rewrite, or none of them; a failure is
// said with the file's path and its reason.
TEST_F(RegistryFileTest, TheOptionsOfOneOkAreStoredAllOrNothing) {
  RegistryFile store(path_);
  AppSettings settings;
  StoreOptions(store, {Language::English, 1, 0, 1});
  EXPECT_EQ(store.TakeFailure(), std::nullopt);
  const std::string before = Text();
  EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 7);  // header, gap, section, four

  // A store whose folder cannot be made or written: the store says so with
  // the file's path.
  RegistryFile nowhere("/proc/volarik/registry.reg");
  StoreOptions(nowhere, {Language::German, 0, 0, 0});
  EXPECT_THAT(nowhere.TakeFailure(),
              testing::Optional(testing::StartsWith("/proc/volarik/registry.reg: ")));
  EXPECT_EQ(nowhere.TakeFailure(), std::nullopt);  // said once
  EXPECT_EQ(Text(), before);
}

// A store that is a link to another user's file does not take it over: the
// write is refused and said; to one's own file, the file keeps its mode.
TEST_F(RegistryFileTest, ALinkedFileKeepsItsModeAndAnotherUsersFileIsRefused) {
  const std::filesystem::path target = folder_ / "shared.reg";
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path());
  std::ofstream(target) << "REGEDIT4\n\n";
  std::filesystem::permissions(target, std::filesystem::perms(0644));
  std::filesystem::create_symlink(target, path_);
  Write("floppies", kRegistryString, {'e', 'i', 'n', 0});
  // A rewrite that swaps in a new file would bring that file's own mode, so the old one has to be
  // carried over.
  EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0644));
  EXPECT_EQ(Read("floppies"), (Bytes{'e', 'i', 'n', 0}));

  // Placed after the mode checks, so those run for every user and only the part about ownership is
  // skipped.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  // Root may write to anyone's file, so the refusal expected below has to come from comparing
  // owners, not from file permissions.
  ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
  const std::string before = Text();
  RegistryFile store(path_);
  const std::uint8_t data[] = {'a', 'u', 's', 0};
  store.OpenForWriting(kSettingsKeyPath, kSettingsKeyClass)
      ->SetValue("floppies", kRegistryString, data, sizeof(data));
  EXPECT_THAT(store.TakeFailure(), testing::Optional(testing::HasSubstr("another user")));
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  // A file replaced by a new one would now belong to root, so the unchanged owner shows that the
  // target was not swapped.
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(Text(), before);
}

// What Windows' regedit exports today (UTF-16LE with its byte order mark,
// CRLF, string data in UTF-16LE) is read, and written back as it came.
TEST_F(RegistryFileTest, ARegedit5FileIsReadAndWrittenInItsOwnFormat) {
  // Puts the byte order mark FF FE in front and a zero byte after each character, so 'A' becomes
  // 41 00. This is right for ASCII text only.
  const auto utf16 = [](const std::string& text) {
    std::string bytes = "\xFF\xFE";
    for (const char c : text) bytes += {c, '\0'};
    return bytes;
  };
  WriteText(
      utf16("Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Merrow Software\\Volarik]\r\n"
            "\"sprache\"=hex(1):65,00,6e,00,67,00,6c,00,69,00,73,00,63,00,68,00,00,00\r\n"
            "\"spalte0\"=dword:00000064\r\n"));
  // The 18 bytes in the file are nine UTF-16 units; the caller gets nine single bytes, the same as
  // from a REGEDIT4 file.
  EXPECT_EQ(Read("sprache"), (Bytes{'e', 'n', 'g', 'l', 'i', 's', 'c', 'h', 0}));
  EXPECT_EQ(Read("spalte0"), (Bytes{100, 0, 0, 0}));
  Write("floppies", kRegistryString, {'e', 'i', 'n', 0});
  // The four bytes of "ein" and its NUL go out as eight, in the file's own encoding. The mark, the
  // CRLF line ends and the older lines stay as they were, and the new value follows them.
  EXPECT_EQ(Text(),
            utf16("Windows Registry Editor Version 5.00\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Merrow Software\\Volarik]\r\n"
                  "\"sprache\"=hex(1):65,00,6e,00,67,00,6c,00,69,00,73,00,63,00,68,00,00,00\r\n"
                  "\"spalte0\"=dword:00000064\r\n"
                  "\"floppies\"=hex(1):65,00,69,00,6e,00,00,00\r\n"));
  EXPECT_EQ(Read("floppies"), (Bytes{'e', 'i', 'n', 0}));
}

// A file of a mebibyte with tens of thousands of duplicate lines: one write
// leaves each value once, and every other line as it was.
TEST_F(RegistryFileTest, ManyDuplicatesGoInOneRewrite) {
  // One round adds 27 bytes, so it takes about 38,800 rounds to reach a mebibyte. Taking out the
  // duplicates one rewrite at a time would mean going over the file that many times.
  std::string text = std::string("REGEDIT4\n\n") + kSection;
  while (text.size() < (1 << 20)) text += "\"spalte0\"=dword:00000064\n;\n";
  WriteText(text);
  Write("spalte0", kRegistryDword, {90, 0, 0, 0});
  const std::string after = Text();
  EXPECT_EQ(after.find("\"spalte0\""), after.rfind("\"spalte0\""));
  EXPECT_EQ(Read("spalte0"), (Bytes{90, 0, 0, 0}));
  // The comment lines stand between the duplicates, so an equal count shows that removing a value
  // takes its own line and not its neighbour.
  EXPECT_EQ(std::count(after.begin(), after.end(), ';'), std::count(text.begin(), text.end(), ';'));
}

TEST(RegistryFilePath, FollowsTheConfigurationHome) {
  const char* home = std::getenv("HOME");
  // Copied into a string because the pointer from getenv may no longer hold once setenv changes
  // the variable.
  const std::string ownHome = home != nullptr ? home : "";
  ::setenv("XDG_CONFIG_HOME", "/home/anna/.cfg", 1);
  // XDG_CONFIG_HOME is used as it stands; only the path built from a home folder gets "/.config"
  // added.
  EXPECT_EQ(RegistryFile::DefaultPath(), "/home/anna/.cfg/volarik/registry.reg");
  ::unsetenv("XDG_CONFIG_HOME");
  ::setenv("HOME", "/home/anna", 1);
  EXPECT_EQ(RegistryFile::DefaultPath(), "/home/anna/.config/volarik/registry.reg");
  // Without HOME, the home the system knows for the user; never the
  // current folder.
  ::unsetenv("HOME");
  EXPECT_EQ(RegistryFile::DefaultPath(),
            std::string(::getpwuid(::geteuid())->pw_dir) + "/.config/volarik/registry.reg");
  ::setenv("HOME", ownHome.c_str(), 1);
}

}  // namespace
