/*
 * Checks when the program writes its six list column widths to the settings key and when it reads
 * them back. A case prepares the key first, because the widths are applied at start, then starts
 * the program, changes one column from outside and triggers an event. It compares the registry
 * afterwards: exit by button, a rescan and opening the options must store the new width, while
 * Escape and the close box must leave the old one.
 */
#include <cstring>

#include "program_test.h"

namespace {

using testing::ElementsAre;

// Gives 0 when the value is missing or is not four bytes long, so a comparison with a nonzero
// width then fails. The type is not looked at here.
std::uint32_t StoredWidth(int column) {
  const settings_key::Value value = settings_key::Read(("spalte" + std::to_string(column)).c_str());
  std::uint32_t width = 0;
  if (value.bytes.size() == sizeof(width)) std::memcpy(&width, value.bytes.data(), sizeof(width));
  return width;
}

class ColumnWidths : public ProgramTest {
 protected:
  // Custom widths on, with stored widths that differ from the defaults.
  void StoreCustomWidths() {
    settings_key::SetString("spaltenbreite", kEin);
    // Each width differs from its column's default (90, 47, 30, 48, 48, 48), so falling back to a
    // default cannot pass for applying the stored width.
    const int widths[] = {100, 50, 40, 60, 61, 62};
    for (int column = 0; column < 6; ++column) {
      settings_key::SetDword(("spalte" + std::to_string(column)).c_str(), widths[column]);
    }
  }
};

TEST_F(ColumnWidths, FirstStartStoresExactlyTheSixDefaults) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  EXPECT_THAT(settings_key::ValueNames(),
              testing::UnorderedElementsAre("spalte0", "spalte1", "spalte2", "spalte3", "spalte4",
                                            "spalte5"));
  const std::uint32_t defaults[] = {90, 47, 30, 48, 48, 48};
  for (int column = 0; column < 6; ++column) {
    EXPECT_EQ(settings_key::Read(("spalte" + std::to_string(column)).c_str()).type,
              static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(StoredWidth(column), defaults[column]) << column;
    EXPECT_EQ(program.ColumnWidth(column), static_cast<int>(defaults[column])) << column;
  }
}

TEST_F(ColumnWidths, StartAppliesTheStoredWidthsWhenCustomWidthsAreOn) {
  StoreCustomWidths();
  Volarik program;
  ASSERT_TRUE(program.Started());
  std::vector<int> widths;
  for (int column = 0; column < 6; ++column) widths.push_back(program.ColumnWidth(column));
  EXPECT_THAT(widths, ElementsAre(100, 50, 40, 60, 61, 62));
}

TEST_F(ColumnWidths, ExitStoresAWidthTheUserChanged) {
  StoreCustomWidths();
  Volarik program;
  ASSERT_TRUE(program.Started());
  program.SetColumnWidth(2, 77);
  // The width is read only after the process has ended, since the posted click returns before the
  // handler has run.
  program.PostClick(kExit);
  ASSERT_TRUE(program.WaitForExit());
  EXPECT_EQ(StoredWidth(2), 77u);
  EXPECT_EQ(StoredWidth(0), 100u);
}

TEST_F(ColumnWidths, ARescanStoresThem) {
  StoreCustomWidths();
  Volarik program;
  ASSERT_TRUE(program.Started());
  program.SetColumnWidth(3, 88);
  // This click returns once the handler has run, so the width can be read without waiting.
  program.Click(kScan);
  EXPECT_EQ(StoredWidth(3), 88u);
}

TEST_F(ColumnWidths, OpeningTheOptionsStoresThem) {
  StoreCustomWidths();
  Volarik program;
  ASSERT_TRUE(program.Started());
  program.SetColumnWidth(4, 99);
  program.PostClick(kConfig);
  const HWND dialog = WaitForDialog(program.ProcessId(), "Volarik - config");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(StoredWidth(4), 99u);
  ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  // A modal dialog keeps its owner disabled, so the main window being enabled again shows that the
  // dialog has ended.
  EXPECT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(program.Main()); }));
}

struct CloseCase {
  const char* name;
  UINT message;
  WPARAM wParam;
};

class ColumnWidthsNotStored : public ColumnWidths, public testing::WithParamInterface<CloseCase> {};

TEST_P(ColumnWidthsNotStored, WhenTheWindowIsCancelled) {
  StoreCustomWidths();
  Volarik program;
  ASSERT_TRUE(program.Started());
  program.SetColumnWidth(1, 33);
  ::PostMessageA(program.Main(), GetParam().message, GetParam().wParam, 0);
  ASSERT_TRUE(program.WaitForExit());
  // Still the prepared 50; 33 would mean that cancelling had stored the change.
  EXPECT_EQ(StoredWidth(1), 50u);
}

INSTANTIATE_TEST_SUITE_P(Ways, ColumnWidthsNotStored,
                         testing::Values(CloseCase{"Escape", WM_COMMAND, IDCANCEL},
                                         CloseCase{"CloseBox", WM_SYSCOMMAND, SC_CLOSE}),
                         [](const testing::TestParamInfo<CloseCase>& info) {
                           return info.param.name;
                         });

TEST_F(ColumnWidths, WithCustomWidthsOffNothingIsStored) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  program.SetColumnWidth(0, 140);
  program.Click(kScan);
  program.PostClick(kExit);
  ASSERT_TRUE(program.WaitForExit());
  // The default 90 from the start remains, although the column was set to 140 before both a rescan
  // and an exit.
  EXPECT_EQ(StoredWidth(0), 90u);
}

}  // namespace
