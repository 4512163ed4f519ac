#include "program_test.h"

namespace {

class Floppies : public ProgramTest {};

// B:'s disk: the folder its letter points at.
constexpr const char* kSecondFloppy = "C:\\volarik\\floppy-b";

bool ListsFloppyLetters(const Volarik& program) {
  for (const auto& row : program.Rows()) {
    if (row[2] == "A:" || row[2] == "B:") return true;
  }
  return false;
}

// Both floppies hold a disk here: with floppies off neither is asked.
TEST_F(Floppies, OffNeverListsAOrB) {
  ASSERT_TRUE(::CreateDirectoryA(kSecondFloppy, nullptr));
  Volarik program;
  const bool started = program.Started();
  ::RemoveDirectoryA(kSecondFloppy);
  ASSERT_TRUE(started);
  EXPECT_FALSE(ListsFloppyLetters(program));
  EXPECT_EQ(program.Rows().size(), 6u);
}

// A: holds a disk (a folder); B: points at nothing and is skipped without
// a message.
TEST_F(Floppies, OnListsTheFloppyWithADiskAndSkipsTheEmptyOneSilently) {
  settings_key::SetString("floppies", kEin);
  Volarik program;
  ASSERT_TRUE(program.Started());
  const auto rows = program.Rows();
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0][2], "A:");
  EXPECT_EQ(rows[1][2], "C:");
  EXPECT_EQ(program.Pictures().front(), 0);
  EXPECT_EQ(DialogsOf(program.ProcessId()), std::vector<HWND>{program.Main()});
  EXPECT_EQ(WindowText(program.Item(kStatus)), "ok");
}

}  // namespace
