#include "program_test.h"

namespace {

class Floppies : public ProgramTest {};

bool ListsFloppyLetters(const Volarik& program) {
  for (const auto& row : program.Rows()) {
    if (row[2] == "A:" || row[2] == "B:") return true;
  }
  return false;
}

TEST_F(Floppies, OffNeverListsAOrB) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  EXPECT_FALSE(ListsFloppyLetters(program));
  EXPECT_EQ(program.Rows().size(), 6u);
}

// A: and B: point at nothing: they are skipped without a message.
TEST_F(Floppies, OnSkipsEmptyFloppyLettersSilently) {
  settings_key::SetString("floppies", kEin);
  Volarik program;
  ASSERT_TRUE(program.Started());
  EXPECT_FALSE(ListsFloppyLetters(program));
  EXPECT_EQ(program.Rows().size(), 6u);
  EXPECT_EQ(DialogsOf(program.ProcessId()), std::vector<HWND>{program.Main()});
  EXPECT_EQ(WindowText(program.Item(kStatus)), "ok");
}

}  // namespace
