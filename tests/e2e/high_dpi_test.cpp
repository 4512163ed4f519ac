#include <algorithm>

#include "program_test.h"
#include "res/resource.h"

namespace {

constexpr const char* kDesktopKey = "Control Panel\\Desktop";

// The system at 144 pixels an inch, for the programs started while it lasts.
class HighDpi : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    HKEY key = nullptr;
    ::RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr);
    const DWORD dpi = 144;
    ::RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi),
                     sizeof(dpi));
    ::RegCloseKey(key);
  }
  void TearDown() override {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
      ::RegDeleteValueA(key, "LogPixels");
      ::RegCloseKey(key);
    }
    ProgramTest::TearDown();
  }
};

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

TEST_F(HighDpi, TheWindowGrowsWithTheFontAndTheColumnsWithIt) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  const HWND main = program.Main();
  RECT client{};
  ::GetClientRect(main, &client);
  // The template's 248 × 103 units at a larger font than Wine's 96-dpi 372 × 155 pixels.
  EXPECT_GT(client.right, 372);
  EXPECT_GT(client.bottom, 155);
  for (int id : {kExit, kScan, kInfo, kConfig, kStatus, kDriveList}) {
    EXPECT_TRUE(Inside(RectInClient(program.Item(id), main), client)) << id;
  }

  // The columns show the kept widths scaled; the store keeps them at 96 dpi.
  const int shown[] = {135, 71, 45, 72, 72, 72};
  const std::uint32_t kept[] = {90, 47, 30, 48, 48, 48};
  for (int column = 0; column < 6; ++column) {
    EXPECT_EQ(program.ColumnWidth(column), shown[column]) << column;
    const settings_key::Value value =
        settings_key::Read(("spalte" + std::to_string(column)).c_str());
    EXPECT_EQ(value.bytes, std::string(reinterpret_cast<const char*>(&kept[column]), 4)) << column;
  }

  // The bar fills its frame's inside and nothing beside it.
  // Dialog units from the client area, as the dialog manager made it.
  const int baseX = client.right * 4 / 248;
  const int baseY = client.bottom * 8 / 103;
  const RECT frame{MulDiv(USAGE_FRAME_X, baseX, 4), MulDiv(USAGE_FRAME_Y, baseY, 8),
                   MulDiv(USAGE_FRAME_X + USAGE_FRAME_WIDTH, baseX, 4),
                   MulDiv(USAGE_FRAME_Y + USAGE_FRAME_HEIGHT, baseY, 8)};
  POINT origin{0, 0};
  ::ClientToScreen(main, &origin);
  const auto barColoured = [&](int x, int y) {
    const COLORREF pixel = ScreenPixel(origin.x + x, origin.y + y);
    return pixel == RGB(255, 0, 0) || pixel == RGB(0, 255, 0);
  };
  const int middle = (frame.top + frame.bottom) / 2;
  EXPECT_TRUE(WaitUntil([&] { return barColoured((frame.left + frame.right) / 2, middle); }));
  EXPECT_FALSE(barColoured(frame.right + 1, middle));
  EXPECT_FALSE(barColoured(frame.left - 2, middle));
  EXPECT_FALSE(barColoured((frame.left + frame.right) / 2, frame.bottom + 1));
  // The picture once the list with its pictures is on the screen.
  WaitUntil([&] {
    std::vector<std::uint32_t> pixels = ScreenPixelsOf(program.List());
    std::sort(pixels.begin(), pixels.end());
    return std::unique(pixels.begin(), pixels.end()) - pixels.begin() > 8;
  });
  EXPECT_TRUE(SaveScreenshot(main, "main-144dpi"));
}

// With custom widths: a width the user sets is stored at 96 dpi, and OK in
// the options shows the kept widths scaled once, not twice.
TEST_F(HighDpi, CustomWidthsAreStoredAt96DpiAndShownScaledOnce) {
  settings_key::SetString("spaltenbreite", kEin);
  const std::uint32_t kept[] = {100, 50, 40, 60, 62, 64};
  for (int column = 0; column < 6; ++column) {
    settings_key::SetDword(("spalte" + std::to_string(column)).c_str(), kept[column]);
  }
  Volarik program;
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(program.ColumnWidth(0), 150);

  program.PostClick(kConfig);
  const HWND dialog = WaitForDialog(program.ProcessId(), "Volarik - config");
  ASSERT_NE(dialog, nullptr);
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog) && ::IsWindowEnabled(program.Main()); }));
  const int shown[] = {150, 75, 60, 90, 93, 96};
  for (int column = 0; column < 6; ++column) {
    EXPECT_EQ(program.ColumnWidth(column), shown[column]) << column;
  }

  program.SetColumnWidth(2, 99);
  program.PostClick(kExit);
  ASSERT_TRUE(program.WaitForExit());
  const settings_key::Value stored = settings_key::Read("spalte2");
  const std::uint32_t expected = 66;  // 99 pixels at 144 dpi
  EXPECT_EQ(stored.bytes, std::string(reinterpret_cast<const char*>(&expected), 4));
}

}  // namespace
