/*
 * Starts the program, opens its "Info" box by button or by system command, and checks what the box
 * shows and that closing it changes nothing else. The closing tests share one pattern: plant a
 * marker in the first cell of the list, open the box, close it in the way under test, then let
 * CloseAndExpectNoEffect compare the marker, the names of the settings and the status text. The
 * language test runs the program twice and compares the texts of both boxes.
 */
#include "program_test.h"

namespace {

using testing::ElementsAre;

// Walks the direct children in z-order; the tests pick texts by their place in this list, so
// adding or moving a control shifts the indices they use.
std::vector<std::string> Texts(HWND dialog) {
  std::vector<std::string> texts;
  for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    texts.push_back(WindowText(child));
  }
  return texts;
}

class AboutBox : public ProgramTest {
 protected:
  // Closes the box the given way and checks that nothing else happened.
  static void CloseAndExpectNoEffect(const Volarik& program, HWND box,
                                     const std::function<void()>& close) {
    // Taken before `close` runs, so that a value name added or removed by closing shows up as a
    // difference.
    const std::vector<std::string> values = settings_key::ValueNames();
    close();
    // The box is modal: its owner is disabled while it is open, so closing is complete only when
    // the main window accepts input again.
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box) && ::IsWindowEnabled(program.Main()); }));
    // A list filled anew would have lost the marker the test wrote there.
    EXPECT_EQ(program.Rows()[0][0], "marker");
    EXPECT_EQ(settings_key::ValueNames(), values);
    EXPECT_EQ(WindowText(program.Item(kStatus)), "ok");
  }
};

TEST_F(AboutBox, InfoOpensItWithItsPictureAndTexts) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  // Posted, since a sent click would not return while the modal box is open.
  program.PostClick(kInfo);
  const HWND box = WaitForDialog(program.ProcessId(), "Info");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(::GetWindow(box, GW_OWNER), program.Main());
  EXPECT_FALSE(::IsWindowEnabled(program.Main()));
  const std::vector<std::string> texts = Texts(box);
  // Asserted, because the lines below index up to texts[6].
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts[0], "OK");
  EXPECT_THAT(texts[1], testing::HasSubstr("Windows 95 and Windows NT 4.0"));
  EXPECT_THAT(texts[2], testing::HasSubstr("the Volarik developers"));
  EXPECT_EQ(texts[6], "Version 1.11");

  HWND picture = ::GetWindow(box, GW_CHILD);
  // Five steps from the first child reach the sixth control, the one whose text is texts[5].
  for (int i = 0; i < 5; ++i) picture = ::GetWindow(picture, GW_HWNDNEXT);
  // The picture control takes the bitmap's size in place of its template size.
  RECT pictureRect{};
  ::GetWindowRect(picture, &pictureRect);
  EXPECT_EQ(pictureRect.right - pictureRect.left, 67);
  EXPECT_EQ(pictureRect.bottom - pictureRect.top, 66);
  // Framed: the dialog manager's 3-D look turns the border into a client edge.
  EXPECT_TRUE((::GetWindowLongA(picture, GWL_STYLE) & WS_BORDER) != 0 ||
              (::GetWindowLongA(picture, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0);
  // The type is a number within the masked bits, not a flag of its own, so it is compared as a
  // whole.
  EXPECT_EQ(::GetWindowLongA(picture, GWL_STYLE) & SS_TYPEMASK, SS_BITMAP);
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box); }));
}

// One way to close the box; `name` becomes the end of the test's name, so it must be unique and
// hold only letters, digits or underscores.
struct CloseCase {
  const char* name;
  std::function<void(HWND box)> close;
};

class AboutBoxCloses : public AboutBox, public testing::WithParamInterface<CloseCase> {};

TEST_P(AboutBoxCloses, WithNoOtherEffect) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  program.SetCellText(0, 0, "marker");
  program.PostClick(kInfo);
  const HWND box = WaitForDialog(program.ProcessId(), "Info");
  ASSERT_NE(box, nullptr);
  CloseAndExpectNoEffect(program, box, [&] { GetParam().close(box); });
}

// Posts the key to the control with the focus, as real typing would arrive. It must go through the
// queue: the dialog's message loop turns Enter and Escape into button commands before a control
// sees them. GetGUIThreadInfo is needed because the focus belongs to another process's thread.
void PostKey(HWND box, WPARAM key) {
  GUITHREADINFO thread{};
  thread.cbSize = sizeof(thread);
  ::GetGUIThreadInfo(::GetWindowThreadProcessId(box, nullptr), &thread);
  ::PostMessageA(thread.hwndFocus, WM_KEYDOWN, key, 0);
  ::PostMessageA(thread.hwndFocus, WM_KEYUP, key, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AboutBoxCloses,
    testing::Values(CloseCase{"OkButton",
                              [](HWND box) {
                                ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                                               reinterpret_cast<LPARAM>(::GetDlgItem(box, IDOK)));
                              }},
                    CloseCase{"Enter", [](HWND box) { PostKey(box, VK_RETURN); }},
                    CloseCase{"Escape", [](HWND box) { PostKey(box, VK_ESCAPE); }},
                    CloseCase{"CloseBox",
                              [](HWND box) { ::PostMessageA(box, WM_SYSCOMMAND, SC_CLOSE, 0); }}),
    [](const testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

class AboutBoxFromSystemCommand : public AboutBox, public testing::WithParamInterface<WPARAM> {};

TEST_P(AboutBoxFromSystemCommand, OpensTheSameBox) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  program.SetCellText(0, 0, "marker");
  ::PostMessageA(program.Main(), WM_SYSCOMMAND, GetParam(), 0);
  const HWND box = WaitForDialog(program.ProcessId(), "Info");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Texts(box)[6], "Version 1.11");
  CloseAndExpectNoEffect(program, box, [&] { ::PostMessageA(box, WM_COMMAND, IDOK, 0); });
}

// In hexadecimal 0x10, 0x11 and 0x1F. They differ only in the low four bits, which Windows keeps
// for its own use in WM_SYSCOMMAND; masked with 0xFFF0 each gives 0x10.
INSTANTIATE_TEST_SUITE_P(Commands, AboutBoxFromSystemCommand, testing::Values(16, 17, 31));

TEST_F(AboutBox, LooksTheSameInEnglish) {
  std::vector<std::string> german;
  {
    // The inner scope ends the first program before the setting changes, so the second one starts
    // with the new language in place and there is just one box to find.
    Volarik program;
    ASSERT_TRUE(program.Started());
    program.PostClick(kInfo);
    german = Texts(WaitForDialog(program.ProcessId(), "Info"));
  }
  settings_key::SetString("sprache", kEnglisch);
  Volarik program;
  ASSERT_TRUE(program.Started());
  program.PostClick(kInfo);
  EXPECT_EQ(Texts(WaitForDialog(program.ProcessId(), "Info")), german);
}

}  // namespace
