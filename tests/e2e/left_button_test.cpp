#include "program_test.h"

namespace {

class LeftButton : public ProgramTest {
 protected:
  // A point of the main window whose coordinates, read in the list, fall on a row.
  static LPARAM PointOnRow(const Volarik& program, int row) {
    const RECT rect = program.ItemRect(row);
    return MAKELPARAM(rect.left + 20, (rect.top + rect.bottom) / 2);
  }

  static void ExpectBox(const Volarik& program, LPARAM point, const std::string& caption,
                        const std::string& text) {
    ::PostMessageA(program.Main(), WM_LBUTTONUP, 0, point);
    const HWND box = WaitForDialog(program.ProcessId(), caption);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(MessageBoxText(box), text);
    EXPECT_EQ(::GetWindow(box, GW_OWNER), program.Main());
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box) && ::IsWindowEnabled(program.Main()); }));
  }

  // A release handled in full, with no box left open.
  static void ExpectNoBox(const Volarik& program, LPARAM point) {
    SendBounded(program.Main(), WM_LBUTTONUP, 0, point);
    EXPECT_EQ(DialogsOf(program.ProcessId()), std::vector<HWND>{program.Main()});
  }
};

TEST_F(LeftButton, OnTheFirstTwoRowsShowsTheirNumberCaptionedAfterTheProgramFile) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  ExpectBox(program, PointOnRow(program, 0), "volarik", "0");
  ExpectBox(program, PointOnRow(program, 1), "volarik", "1");
}

TEST_F(LeftButton, OnALaterRowOrNoRowShowsNothing) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  ExpectNoBox(program, PointOnRow(program, 2));
  // The status text itself: in the list that point is below every row.
  const RECT status = RectInClient(program.Item(kStatus), program.Main());
  ExpectNoBox(program,
              MAKELPARAM((status.left + status.right) / 2, (status.top + status.bottom) / 2));
}

TEST_F(LeftButton, BoxesAreNamedAfterTheProgramFile) {
  Volarik program("C:\\volarik\\abc.exe");
  ASSERT_TRUE(program.Started());
  ExpectBox(program, PointOnRow(program, 0), "abc", "0");
}

}  // namespace
