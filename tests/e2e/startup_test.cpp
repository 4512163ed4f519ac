/*
 * Checks the program as it stands right after its start: the window against its dialog template,
 * the drive table with its pictures, and two instances side by side. The layout case derives the
 * dialog's base units from the real client area and computes the expected rectangles from them, so
 * no pixel size is fixed here. Each case goes on only once Started() has held.
 */
#include "program_test.h"

namespace {

using testing::ElementsAre;

// Dialog units to pixels as the dialog manager places controls: position
// and size each rounded on their own.
struct DialogUnits {
  int baseX;
  int baseY;
  // MulDiv rounds to the nearest pixel, so rounding position and size apart can differ from
  // rounding the far edge. With baseX 6, x 7 and width 41 give 11 + 62 = 73, while 48 units at
  // once would give 72.
  RECT ToPixels(int x, int y, int width, int height) const {
    const int left = MulDiv(x, baseX, 4);
    const int top = MulDiv(y, baseY, 8);
    return {left, top, left + MulDiv(width, baseX, 4), top + MulDiv(height, baseY, 8)};
  }
};

// Turns the template's scaling round: a client 372 pixels wide for 248 units gives a baseX of 372
// * 4 / 248 = 6.
DialogUnits UnitsOf(HWND dialog, int templateWidth, int templateHeight) {
  RECT client{};
  ::GetClientRect(dialog, &client);
  return {client.right * 4 / templateWidth, client.bottom * 8 / templateHeight};
}

// RECT has no comparison of its own; as text, two of them compare and a failure prints both.
std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

class StartUp : public ProgramTest {};

TEST_F(StartUp, ShowsTheMainWindowAsItsTemplateLaysItOut) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  const HWND main = program.Main();
  EXPECT_EQ(WindowText(main), "Volarik 1.1b");
  EXPECT_EQ(::GetWindowLongA(main, GWL_EXSTYLE) & WS_EX_APPWINDOW, WS_EX_APPWINDOW);
  EXPECT_EQ(::GetWindowLongA(main, GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME),
            0);

  const DialogUnits units = UnitsOf(main, 248, 103);
  RECT client{};
  ::GetClientRect(main, &client);
  // The bases come from a truncating division, so they must first give back the client size they
  // were taken from.
  EXPECT_EQ(Describe(client), Describe(units.ToPixels(0, 0, 248, 103)));
  const struct {
    int id;
    const char* className;
    const char* text;
    int x, y, width, height;
  } controls[] = {
      {kExit, "Button", "Ende", 139, 82, 40, 14},
      {kScan, "Button", "Ermitteln", 7, 82, 41, 14},
      {kInfo, "Button", "Info", 52, 82, 41, 14},
      {kStatus, "Static", "ok", 195, 86, 46, 10},
      {kDriveList, "SysListView32", "List2", 7, 7, 222, 71},
      {kConfig, "Button", "Config", 97, 82, 40, 14},
  };
  for (const auto& control : controls) {
    const HWND window = program.Item(control.id);
    ASSERT_NE(window, nullptr) << control.id;
    EXPECT_EQ(ClassName(window), control.className) << control.id;
    EXPECT_EQ(WindowText(window), control.text) << control.id;
    EXPECT_EQ(Describe(RectInClient(window, main)),
              Describe(units.ToPixels(control.x, control.y, control.width, control.height)))
        << control.id;
  }

  // Tab order is template order; the status text is no tab stop.
  std::vector<int> tabOrder;
  HWND stop = program.Item(kExit);
  // Five steps for five tab stops: GetNextDlgTabItem passes over controls without WS_TABSTOP, and
  // a sixth step would wrap round to the first.
  for (int i = 0; i < 5; ++i) {
    tabOrder.push_back(::GetDlgCtrlID(stop));
    stop = ::GetNextDlgTabItem(main, stop, FALSE);
  }
  EXPECT_THAT(tabOrder, ElementsAre(kExit, kScan, kInfo, kDriveList, kConfig));

  GUITHREADINFO thread{};
  // GetGUIThreadInfo fails unless the size is set first. It is used because GetFocus sees only the
  // calling thread's own windows.
  thread.cbSize = sizeof(thread);
  ::GetGUIThreadInfo(::GetWindowThreadProcessId(main, nullptr), &thread);
  EXPECT_EQ(thread.hwndFocus, program.Item(kExit));
}

TEST_F(StartUp, ListsTheDrivesInLetterOrderWithTheirFigures) {
  SKIP_UNLESS_DRIVES_OF_FIXED_SIZES();
  Volarik program;
  ASSERT_TRUE(program.Started());
  EXPECT_THAT(program.Headers(), ElementsAre("Name", "Format", "LW", "insg.", "belegt", "frei"));
  const TableAndDrives table = ScanTable(program, kListedLetters);
  EXPECT_EQ(table.shown, table.expected);
  // Stops the case here if rows are missing, since the lines below index into them.
  ASSERT_EQ(table.shown.size(), 6u);
  EXPECT_EQ(table.shown[1][0], "DATEN");
  EXPECT_EQ(table.shown[2][0], "SCHEIBE");
  EXPECT_EQ(table.shown[2][1], "CDFS");
  // Fixed, fixed, CD-ROM, fixed, network, then the sum.
  EXPECT_THAT(program.Pictures(), ElementsAre(1, 1, 2, 1, 3, 7));
  EXPECT_EQ(WindowText(program.Item(kStatus)), "ok");
}

TEST_F(StartUp, EachStartIsAProcessOfItsOwn) {
  Volarik first;
  Volarik second;
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(second.Started());
  EXPECT_NE(first.Main(), second.Main());
  ::PostMessageA(first.Main(), WM_COMMAND, IDCANCEL, 0);
  // Ending the first instance must leave the second one's window and status as they were.
  EXPECT_TRUE(first.WaitForExit());
  EXPECT_TRUE(::IsWindowVisible(second.Main()));
  EXPECT_EQ(WindowText(second.Item(kStatus)), "ok");
}

}  // namespace
