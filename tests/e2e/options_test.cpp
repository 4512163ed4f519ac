/*
 * Drives the options dialog from outside through window messages and compares it with the settings
 * key and the main window. Open brings the dialog up, Toggle clicks a box, and Close ends the
 * dialog and waits for the main window to be usable again. What OK and Cancel do to the main
 * window is checked after Close has returned, since both act on it. The rescan cases put a marker
 * text into the table to see whether it was rebuilt.
 */
#include "program_test.h"

#include <commctrl.h>

namespace {

using testing::ElementsAre;

// Labels and States report the boxes in this order, so the label lists and the expected states
// follow it too: English, floppies, UNC names, custom widths.
constexpr int kBoxes[] = {kEnglishBox, kFloppiesBox, kUncBox, kCustomWidthsBox};

class OptionsDialog : public ProgramTest {
 protected:
  // The click is posted, so this does not wait for the dialog to be closed again. Callers assert
  // that the returned window is not null before they use it.
  HWND Open(const Volarik& program) {
    program.PostClick(kConfig);
    return WaitForDialog(program.ProcessId(), "Volarik - config");
  }
  static std::vector<std::string> Labels(HWND dialog) {
    std::vector<std::string> labels;
    for (int id : kBoxes) labels.push_back(WindowText(::GetDlgItem(dialog, id)));
    return labels;
  }
  static std::vector<int> States(HWND dialog) {
    std::vector<int> states;
    for (int id : kBoxes) {
      states.push_back(static_cast<int>(SendBounded(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0)));
    }
    return states;
  }
  // BM_CLICK acts like a mouse click, so the dialog's own handling of a click runs too, which
  // BM_SETCHECK would not bring about.
  static void Toggle(HWND dialog, int id) { SendBounded(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
  // Closes the dialog with a button, and waits until the main window works again.
  static void Close(const Volarik& program, HWND dialog, int button) {
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, button)));
    EXPECT_TRUE(
        WaitUntil([&] { return !::IsWindow(dialog) && ::IsWindowEnabled(program.Main()); }));
    // A message answered by the main window's thread runs after the options command.
    SendBounded(program.Main(), WM_NULL, 0, 0);
  }
};

// \xFC is the single byte for u umlaut in code page 1252; the escape ends before the r, which is
// no hex digit.
const std::vector<std::string> kGermanLabels = {"Englisch", "Check auch f\xFCr Floppies",
                                                "UNC Namen f\xFCr Netzlaufwerke",
                                                "Benutzerdefinierte Spaltenbreite"};
const std::vector<std::string> kEnglishLabels = {
    "english", "check for floppies", "UNC names for network drives", "userdefined column width"};

TEST_F(OptionsDialog, OpensWithNothingStoredUntickedInGerman) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  const HWND dialog = Open(program);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(Labels(dialog), kGermanLabels);
  EXPECT_THAT(States(dialog), ElementsAre(0, 0, 0, 0));
  EXPECT_FALSE(::IsWindowEnabled(program.Main()));
  EXPECT_EQ(::GetWindow(dialog, GW_OWNER), program.Main());

  GUITHREADINFO thread{};
  // GetGUIThreadInfo fails unless cbSize is set first.
  thread.cbSize = sizeof(thread);
  ::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog, nullptr), &thread);
  EXPECT_EQ(thread.hwndFocus, ::GetDlgItem(dialog, IDOK));

  std::vector<int> tabOrder;
  HWND stop = ::GetDlgItem(dialog, IDOK);
  // There are six stops, so the seventh entry must be OK again, which shows that the order wraps
  // round.
  for (int i = 0; i < 7; ++i) {
    tabOrder.push_back(::GetDlgCtrlID(stop));
    stop = ::GetNextDlgTabItem(dialog, stop, FALSE);
  }
  EXPECT_THAT(tabOrder, ElementsAre(IDOK, kCancel, kUncBox, kEnglishBox, kFloppiesBox,
                                    kCustomWidthsBox, IDOK));
  Close(program, dialog, kCancel);
}

TEST_F(OptionsDialog, ShowsTheStoredStatesNotTheRunningOnes) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  // Stored after the start, so the running program still has them off.
  settings_key::SetString("sprache", kEnglisch);
  settings_key::SetString("floppies", kEin);
  const HWND dialog = Open(program);
  ASSERT_NE(dialog, nullptr);
  EXPECT_THAT(States(dialog), ElementsAre(1, 1, 0, 0));
  EXPECT_EQ(Labels(dialog), kEnglishLabels);
  EXPECT_EQ(WindowText(dialog), "Volarik - config");
  EXPECT_EQ(WindowText(::GetDlgItem(dialog, IDOK)), "OK");
  EXPECT_EQ(WindowText(::GetDlgItem(dialog, kCancel)), "Cancel");
  Close(program, dialog, kCancel);
  // The main window stays German: opening the dialog and cancelling it takes over nothing of the
  // language stored meanwhile.
  EXPECT_EQ(WindowText(program.Item(kExit)), "Ende");
}

TEST_F(OptionsDialog, EnglishBoxRelabelsTheFourBoxesOnEveryClick) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  const HWND dialog = Open(program);
  ASSERT_NE(dialog, nullptr);
  Toggle(dialog, kFloppiesBox);
  // Clicks 0 and 2 tick the box and give English labels, click 1 clears it and gives German ones.
  // The floppies tick set before must outlast all three.
  for (int click = 0; click < 3; ++click) {
    Toggle(dialog, kEnglishBox);
    EXPECT_EQ(Labels(dialog), click % 2 == 0 ? kEnglishLabels : kGermanLabels) << click;
    EXPECT_THAT(States(dialog), ElementsAre(click % 2 == 0 ? 1 : 0, 1, 0, 0)) << click;
    EXPECT_EQ(WindowText(program.Item(kExit)), "Ende");
  }
  Close(program, dialog, kCancel);
}

TEST_F(OptionsDialog, OkStoresAllFourOptionsAndRelabelsTheMainWindowAtOnce) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  const std::string marker = "unchanged";
  // Read back at the end to show that OK caused no rescan.
  program.SetCellText(0, 0, marker);
  const std::vector<int> formats = program.HeaderFormats();
  const HWND dialog = Open(program);
  ASSERT_NE(dialog, nullptr);
  Toggle(dialog, kEnglishBox);
  Toggle(dialog, kCustomWidthsBox);
  Close(program, dialog, IDOK);

  const struct {
    const char* name;
    // Compared with the zero padding included. The two boxes left alone must be stored as well, as
    // kAus.
    std::string bytes;
  } stored[] = {
      {"sprache", kEnglisch}, {"floppies", kAus}, {"netznamen", kAus}, {"spaltenbreite", kEin}};
  for (const auto& value : stored) {
    const settings_key::Value read = settings_key::Read(value.name);
    EXPECT_TRUE(read.exists) << value.name;
    EXPECT_EQ(read.type, static_cast<DWORD>(REG_SZ)) << value.name;
    EXPECT_EQ(read.bytes, value.bytes) << value.name;
  }
  EXPECT_EQ(WindowText(program.Item(kExit)), "Exit");
  EXPECT_EQ(WindowText(program.Item(kScan)), "New");
  EXPECT_THAT(program.Headers(), ElementsAre("Name", "Format", "Dr", "total", "used", "free"));
  // Relabelled headers keep their alignment: figures stay right-aligned.
  EXPECT_EQ(program.HeaderFormats(), formats);
  EXPECT_THAT(formats,
              ElementsAre(testing::_, HDF_LEFT, HDF_LEFT, HDF_RIGHT, HDF_RIGHT, HDF_RIGHT));
  // Language and widths need no rescan.
  EXPECT_EQ(program.Rows()[0][0], marker);
}

TEST_F(OptionsDialog, CancelStoresNothingAndPutsDefaultWidthsBack) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  // Custom widths are off, so 150 lasts only until the dialog closes, when even Cancel brings 90
  // back.
  program.SetColumnWidth(0, 150);
  const std::vector<std::string> before = settings_key::ValueNames();
  const HWND dialog = Open(program);
  ASSERT_NE(dialog, nullptr);
  Toggle(dialog, kEnglishBox);
  Toggle(dialog, kFloppiesBox);
  Close(program, dialog, kCancel);
  EXPECT_EQ(settings_key::ValueNames(), before);
  EXPECT_EQ(program.ColumnWidth(0), 90);
  EXPECT_EQ(WindowText(program.Item(kExit)), "Ende");

  // A second dialog shows the stored states, so ticks dropped by Cancel must not reappear.
  const HWND again = Open(program);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Labels(again), kGermanLabels);
  EXPECT_THAT(States(again), ElementsAre(0, 0, 0, 0));
  Close(program, again, kCancel);
}

// The settings key is empty when a case starts, so each toggled box goes from off to on before OK.
struct RescanCase {
  const char* name;
  std::vector<int> toggled;
  bool rescans;
};

class OptionsRescan : public OptionsDialog, public testing::WithParamInterface<RescanCase> {};

// A rescan rebuilds the table, so a text put into it from outside is gone.
TEST_P(OptionsRescan, RescansOnlyWhenFloppiesOrUncNamesChanged) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  const std::string marker = "marker";
  program.SetCellText(0, 0, marker);
  const HWND dialog = Open(program);
  ASSERT_NE(dialog, nullptr);
  for (int box : GetParam().toggled) Toggle(dialog, box);
  Close(program, dialog, IDOK);
  // Close returns only after the options command has run, so the table is read in its final state.
  // A marker still in place means no rescan.
  EXPECT_EQ(program.Rows()[0][0] != marker, GetParam().rescans);
  EXPECT_EQ(WindowText(program.Item(kStatus)), "ok");
}

INSTANTIATE_TEST_SUITE_P(
    Switches, OptionsRescan,
    testing::Values(RescanCase{"Nothing", {}, false},
                    RescanCase{"LanguageAndWidths", {kEnglishBox, kCustomWidthsBox}, false},
                    RescanCase{"Floppies", {kFloppiesBox}, true},
                    RescanCase{"UncNames", {kUncBox}, true},
                    RescanCase{"Both", {kFloppiesBox, kUncBox}, true}),
    [](const testing::TestParamInfo<RescanCase>& info) { return info.param.name; });

}  // namespace
