/*
 * Runs the main window's sequences against a fake view and checks the order of what they ask of
 * it. OpenMainWindow reads the registry into the process state, inserts the columns and then sets
 * the captions; RunConfigCommand runs the dialog between saving and reapplying the widths, and
 * relabels in between as ApplyLanguage does. The fake turns calls into lines of one log, so a
 * wrong order fails as surely as a wrong value.
 */
#include "ui/main_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/memory_registry.h"
#include "settings/settings_store.h"

namespace {

using testing::ElementsAre;

// A window that logs what the sequences ask of it; its Config dialog
// changes the settings as a user's choice would.
class FakeMainWindow : public DiskFreeView {
 public:
  std::vector<std::string> log;
  // Empty makes the dialog end as with Cancel; a test sets it before running the command.
  std::optional<StoredOptions> chosen;

  void SetExitCaption(const char* text) override { log.push_back(std::string("exit ") + text); }
  void SetScanCaption(const char* text) override { log.push_back(std::string("scan ") + text); }
  void InsertColumn(int column, const char* header, const ColumnAlignments& alignments,
                    std::int32_t width) override {
    log.push_back("column " + std::to_string(column) + " " + header +
                  (alignments.windowsList == ColumnAlignment::Right ? " right " : " left ") +
                  std::to_string(width));
  }
  void SetColumnHeader(int column, const char* text, const ColumnAlignments& alignments) override {
    log.push_back("header " + std::to_string(column) + " " + text +
                  (alignments.windowsList == ColumnAlignment::Right ? " right" : " left"));
  }
  void SetColumnWidth(int column, std::int32_t width) override {
    log.push_back("width " + std::to_string(column) + " " + std::to_string(width));
  }
  // Changes no settings, so the widths a test puts into them are the ones reapplied later.
  void SaveColumnWidthsAndWindowSize() override { log.push_back("save widths"); }
  std::optional<StoredOptions> RunConfigDialog() override {
    log.push_back("config dialog");
    return chosen;
  }
  void Rescan() override { log.push_back("rescan"); }
};

// Opening: the stored English and custom widths take effect at once, the
// bar starts empty, and the widths are scaled to the view (144 DPI: 1.5×).
TEST(OpenMainWindow, LoadsTheSettingsAndMakesTheColumnsInTheirLanguage) {
  MemoryRegistry registry;
  ProcessState state;
  // Leftover totals, so the test sees them replaced: both start at 1, not at 0.
  state.totals = {500, 250};
  // This stores the flag for custom widths but no widths, so the defaults are what gets scaled: 90
  // * 1.5 = 135, and 47 * 1.5 = 70.5 rounds to 71.
  StoreOptions(registry, {Language::English, 0, 0, 1});
  FakeMainWindow window;
  // The columns carry English headers from their insertion on, so the settings must be loaded
  // before the columns are made.
  OpenMainWindow(window, registry, state, 144);
  EXPECT_EQ(state.settings.language, Language::English);
  EXPECT_EQ(state.totals.totalMB, 1);
  EXPECT_EQ(state.totals.usedMB, 1);
  EXPECT_THAT(
      window.log,
      ElementsAre("column 0 Name left 135", "column 1 Format left 71", "column 2 Dr left 45",
                  "column 3 total right 72", "column 4 used right 72", "column 5 free right 72",
                  "exit Exit", "scan New", "header 2 Dr left", "header 3 total right",
                  "header 4 used right", "header 5 free right"));
}

TEST(ApplyLanguage, RelabelsTheButtonsAndTheHeadersThatDiffer) {
  AppSettings settings;
  FakeMainWindow window;
  settings.language = Language::English;
  ApplyLanguage(window, settings);
  // Name and Format read alike in both languages, so columns 0 and 1 get no header call.
  EXPECT_THAT(window.log,
              ElementsAre("exit Exit", "scan New", "header 2 Dr left", "header 3 total right",
                          "header 4 used right", "header 5 free right"));
  window.log.clear();
  settings.language = Language::German;
  ApplyLanguage(window, settings);
  EXPECT_THAT(window.log,
              ElementsAre("exit Ende", "scan Ermitteln", "header 2 LW left", "header 3 insg. right",
                          "header 4 belegt right", "header 5 frei right"));
}

struct OptionsCase {
  // Becomes the test's name suffix, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  std::optional<StoredOptions> chosen;  // none: Cancel
  bool rescans;
};

class ConfigCommand : public testing::TestWithParam<OptionsCase> {};

TEST_P(ConfigCommand, StoresWidthsRunsTheDialogRelabelsRescansWhenNeededAndReappliesWidths) {
  AppSettings settings;
  // None of these equals its column's default, so the log shows which set was applied: 100 against
  // 90 in column 0, 62 against 48 in column 5.
  settings.columnWidths = {100, 50, 40, 60, 61, 62};
  FakeMainWindow window;
  window.chosen = GetParam().chosen;
  RunConfigCommand(window, settings, 96);
  ASSERT_GE(window.log.size(), 3u);
  EXPECT_EQ(window.log[0], "save widths");
  EXPECT_EQ(window.log[1], "config dialog");
  // After Cancel the language is unchanged, yet the captions are set again all the same.
  EXPECT_EQ(window.log[2], settings.language == Language::English ? "exit Exit" : "exit Ende");
  EXPECT_EQ(std::count(window.log.begin(), window.log.end(), "rescan"), GetParam().rescans ? 1 : 0);
  // The widths come last, the user's own only with custom widths on.
  const std::vector<std::string> widths(window.log.end() - 6, window.log.end());
  EXPECT_EQ(widths.front(), settings.customWidths == 1 ? "width 0 100" : "width 0 90");
  EXPECT_EQ(widths.back(), settings.customWidths == 1 ? "width 5 62" : "width 5 48");
}

// The last case changes language and widths as well and still expects one rescan, not two.
INSTANTIATE_TEST_SUITE_P(
    Choices, ConfigCommand,
    testing::Values(OptionsCase{"Cancel", std::nullopt, false},
                    OptionsCase{"Nothing", StoredOptions{Language::German, 0, 0, 0}, false},
                    OptionsCase{"LanguageAndWidths", StoredOptions{Language::English, 0, 0, 1},
                                false},
                    OptionsCase{"Floppies", StoredOptions{Language::German, 1, 0, 0}, true},
                    OptionsCase{"UncNames", StoredOptions{Language::German, 0, 1, 0}, true},
                    OptionsCase{"Both", StoredOptions{Language::English, 1, 1, 1}, true}),
    [](const testing::TestParamInfo<OptionsCase>& info) { return std::string(info.param.name); });

}  // namespace
