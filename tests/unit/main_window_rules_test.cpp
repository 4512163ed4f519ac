/*
 * Checks the main window's rules without opening a window: what a left-button release shows, which
 * option changes call for a new scan, and how column widths are chosen, scaled and taken back.
 * Stored widths are kept at 96 DPI, so ColumnWidthsToApply scales them for showing and
 * WidthToStore undoes that.
 */
#include "ui/main_window_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Records beeps and boxes in one string, so an unexpected extra reaction fails a case too, and an
// empty string means none.
struct FakeLeftButtonView {
  std::string shown;
  void Beep() { shown += "beep;"; }
  void ShowMessage(const char* text) { shown += std::string("box ") + text + ";"; }
};

TEST(ReleaseLeftButton, DependsOnTheItemUnderThePoint) {
  const struct {
    int item;
    const char* shown;
  } cases[] = {{-1, "beep;"}, {0, "box 0;"}, {1, "box 1;"}, {2, ""}, {7, ""}};
  for (const auto& c : cases) {
    FakeLeftButtonView view;
    ReleaseLeftButton(view, c.item);
    EXPECT_EQ(view.shown, c.shown) << c.item;
  }
}

TEST(OptionsNeedRescan, OnlyWhenFloppiesOrUncNamesChanged) {
  const AppSettings before{{Language::German, 0, 0, 0}, {}};
  EXPECT_FALSE(OptionsNeedRescan(before, before));
  EXPECT_FALSE(OptionsNeedRescan(before, AppSettings{{Language::English, 0, 0, 1}, {}}));
  EXPECT_TRUE(OptionsNeedRescan(before, AppSettings{{Language::German, 1, 0, 0}, {}}));
  EXPECT_TRUE(OptionsNeedRescan(before, AppSettings{{Language::German, 0, 1, 0}, {}}));
  EXPECT_TRUE(OptionsNeedRescan(before, AppSettings{{Language::German, 1, 1, 0}, {}}));
}

TEST(ColumnWidthsToApply, AreTheUsersOnlyWithCustomWidthsExactlyOn) {
  AppSettings settings;
  settings.columnWidths = {1, 2, 3, 4, 5, 6};
  // 2 and -1 are nonzero but still count as off.
  for (const std::int32_t flag : {0, 2, -1}) {
    settings.customWidths = flag;
    EXPECT_EQ(ColumnWidthsToApply(settings), DefaultColumnWidths) << flag;
  }
  settings.customWidths = 1;
  EXPECT_EQ(ColumnWidthsToApply(settings), (ColumnWidthArray{1, 2, 3, 4, 5, 6}));
}

TEST(ColumnWidthsToApply, AWidthTheListCannotShowTakesItsColumnsDefault) {
  AppSettings settings;
  settings.customWidths = 1;
  // 0 and 4096 are the ends of the accepted range and stay; the four values outside it fall back
  // one by one.
  settings.columnWidths = {-1, -2, 4097, 0, 4096, INT32_MIN};
  EXPECT_EQ(ColumnWidthsToApply(settings), (ColumnWidthArray{90, 47, 30, 0, 4096, 48}));
}

TEST(ColumnWidthsToApply, ScaleWithTheSystemResolution) {
  AppSettings settings;
  EXPECT_EQ(ColumnWidthsToApply(settings, 144), (ColumnWidthArray{135, 71, 45, 72, 72, 72}));
  settings.customWidths = 1;
  // The limit applies before scaling, so 4096 may grow to 5120; 10 gives 12.5, which rounds up to
  // 13.
  settings.columnWidths = {200, 1, 0, 4096, 10, 33};
  EXPECT_EQ(ColumnWidthsToApply(settings, 120), (ColumnWidthArray{250, 1, 0, 5120, 13, 41}));
}

TEST(WidthToStore, TakesAShownWidthBackToTheKeptResolution) {
  // Rounding must not drift: 47 at 144 DPI shows as 71, and 71 * 96 / 144 = 47.3 returns to 47.
  for (const std::int32_t width : {0, 1, 30, 47, 48, 90, 4096}) {
    for (const int dpi : {96, 120, 144, 192}) {
      AppSettings settings;
      settings.customWidths = 1;
      settings.columnWidths.fill(width);
      EXPECT_EQ(WidthToStore(ColumnWidthsToApply(settings, dpi)[0], dpi), width) << dpi;
    }
  }
  EXPECT_EQ(WidthToStore(150, 96), 150);
  EXPECT_EQ(WidthToStore(150, 144), 100);
}

// A toolkit font of 6 pixels a base unit is the Windows dialog's at 96 DPI;
// a larger one shows the columns wider by the same share.
TEST(WidthDpiOfFont, GrowsWithTheFontsBaseUnit) {
  EXPECT_EQ(WidthDpiOfFont(6), 96);
  EXPECT_EQ(WidthDpiOfFont(7), 112);
  EXPECT_EQ(WidthDpiOfFont(9), 144);
  // Without a positive base unit the result falls back to 96.
  EXPECT_EQ(WidthDpiOfFont(0), 96);
  EXPECT_EQ(WidthDpiOfFont(-3), 96);
}

}  // namespace
