#include "program_test.h"

namespace {

class StandardUser : public ProgramTest {};

std::string DwordBytes(std::uint32_t value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof(value));
}

// The machine's key can be read, not written, as for a standard user since
// Vista: the options and widths go to HKEY_CURRENT_USER, byte for byte as
// they would have gone to the machine's key, and start from what it holds.
TEST_F(StandardUser, KeepsTheSettingsInTheUsersKeyWhereTheMachinesCannotBeWritten) {
  settings_key::SetString("sprache", kEnglisch);
  ASSERT_TRUE(settings_key::MakeReadOnly());
  const auto machineBefore = settings_key::Values();
  {
    Volarik program;
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(WindowText(program.Item(kExit)), "Exit");
    program.PostClick(kConfig);
    const HWND dialog = WaitForDialog(program.ProcessId(), "Volarik - config");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(SendBounded(::GetDlgItem(dialog, kEnglishBox), BM_GETCHECK, 0, 0), BST_CHECKED);
    SendBounded(::GetDlgItem(dialog, kCustomWidthsBox), BM_CLICK, 0, 0);
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));
    program.SetColumnWidth(0, 120);
    program.PostClick(kExit);
    ASSERT_TRUE(program.WaitForExit());
    EXPECT_EQ(program.ExitCode(), 0u);
  }
  EXPECT_EQ(settings_key::Values(), machineBefore);

  const auto user = [](const char* name) { return settings_key::Read(name, HKEY_CURRENT_USER); };
  EXPECT_EQ(user("sprache"), (settings_key::Value{true, REG_SZ, kEnglisch}));
  EXPECT_EQ(user("floppies"), (settings_key::Value{true, REG_SZ, kAus}));
  EXPECT_EQ(user("netznamen"), (settings_key::Value{true, REG_SZ, kAus}));
  EXPECT_EQ(user("spaltenbreite"), (settings_key::Value{true, REG_SZ, kEin}));
  EXPECT_EQ(user("spalte0"), (settings_key::Value{true, REG_DWORD, DwordBytes(120)}));
  EXPECT_EQ(user("spalte1"), (settings_key::Value{true, REG_DWORD, DwordBytes(47)}));

  Volarik again;
  ASSERT_TRUE(again.Started());
  EXPECT_EQ(WindowText(again.Item(kExit)), "Exit");
  EXPECT_EQ(again.ColumnWidth(0), 120);
}

}  // namespace
