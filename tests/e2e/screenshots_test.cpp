/*
 * Starts the program, saves pictures of its main window, the options dialog and the about box,
 * then starts it again with the English setting for a fourth picture. The pictures are compared
 * with nothing, so a change in looks alone fails no check.
 */
#include "program_test.h"

namespace {

// Pictures of the windows for people to look at, saved under the build tree.
class Screenshots : public ProgramTest {
 protected:
  static void Settle(const Volarik& program) {
    ::UpdateWindow(program.Main());
    SendBounded(program.Main(), WM_NULL, 0, 0);
  }
};

TEST_F(Screenshots, OfTheMainWindowTheOptionsDialogAndTheAboutBox) {
  {
    Volarik program;
    ASSERT_TRUE(program.Started());
    Settle(program);
    EXPECT_TRUE(SaveScreenshot(program.Main(), "main-german"));

    program.PostClick(kConfig);
    const HWND options = WaitForDialog(program.ProcessId(), "Volarik - config");
    ASSERT_NE(options, nullptr);
    ::UpdateWindow(options);
    EXPECT_TRUE(SaveScreenshot(options, "options"));
    ::PostMessageA(options, WM_COMMAND, IDCANCEL, 0);
    // A modal dialog keeps its owner disabled; once the main window is enabled again it can take
    // the next click.
    ASSERT_TRUE(WaitUntil([&] { return ::IsWindowEnabled(program.Main()); }));

    program.PostClick(kInfo);
    const HWND about = WaitForDialog(program.ProcessId(), "Info");
    ASSERT_NE(about, nullptr);
    ::UpdateWindow(about);
    EXPECT_TRUE(SaveScreenshot(about, "about"));
  }
  settings_key::SetString("sprache", kEnglisch);
  Volarik program;
  ASSERT_TRUE(program.Started());
  Settle(program);
  EXPECT_TRUE(SaveScreenshot(program.Main(), "main-english"));
}

}  // namespace
