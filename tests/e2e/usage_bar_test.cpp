#include "program_test.h"
#include "res/resource.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);

class UsageBar : public ProgramTest {
 protected:
  // The bar's pixels in the window's client area: inside the frame beside
  // the list, one column in on the left, two rows in at the top, three in on
  // the right and at the bottom.
  static RECT BarArea(HWND main) {
    RECT client{};
    ::GetClientRect(main, &client);
    const int baseX = client.right * 4 / 248;
    const int baseY = client.bottom * 8 / 103;
    return {MulDiv(USAGE_FRAME_X, baseX, 4) + 1, MulDiv(USAGE_FRAME_Y, baseY, 8) + 2,
            MulDiv(USAGE_FRAME_X + USAGE_FRAME_WIDTH, baseX, 4) - 3,
            MulDiv(USAGE_FRAME_Y + USAGE_FRAME_HEIGHT, baseY, 8) - 3};
  }

  // Every pixel of the bar's outer visible columns that differs from the
  // split of used and total that the drives' own counts give, and the
  // columns beside the bar where they are red or green. The bar's first column lies
  // under the frame's inner border, which is drawn after the bar.
  static std::vector<std::string> BarMismatches(const Volarik& program) {
    const auto sums = ExpectedRows(kListedLetters).back();
    const std::int64_t total = std::stoll(sums[3]);
    const std::int64_t used = std::stoll(sums[4]);
    const RECT bar = BarArea(program.Main());
    const int height = bar.bottom - bar.top;
    const int redTop = bar.bottom - static_cast<int>(total > 0 ? used * height / total : 0);
    POINT origin{0, 0};
    ::ClientToScreen(program.Main(), &origin);
    std::vector<std::string> mismatches;
    const auto pixel = [&](int x, int y) { return ScreenPixel(origin.x + x, origin.y + y); };
    const auto note = [&](int x, int y) {
      mismatches.push_back(std::to_string(x) + "," + std::to_string(y) + " is " +
                           std::to_string(pixel(x, y)));
    };
    for (const int x : {static_cast<int>(bar.left + 1), static_cast<int>(bar.right - 1)}) {
      for (int y = bar.top; y < bar.bottom; ++y) {
        if (pixel(x, y) != (y < redTop ? kGreen : kRed)) note(x, y);
      }
      if (pixel(x, bar.top - 1) == kGreen || pixel(x, bar.top - 1) == kRed) note(x, bar.top - 1);
      if (pixel(x, bar.bottom) == kRed) note(x, bar.bottom);
    }
    const int middle = (bar.top + bar.bottom) / 2;
    for (const int x : {static_cast<int>(bar.left), static_cast<int>(bar.right)}) {
      if (pixel(x, middle) == kRed || pixel(x, middle) == kGreen) note(x, middle);
    }
    return mismatches;
  }

  // The screen follows the window's painting with a short delay.
  static void ExpectBarMatchesSums(const Volarik& program) {
    std::vector<std::string> mismatches;
    WaitUntil([&] {
      mismatches = BarMismatches(program);
      return mismatches.empty();
    });
    EXPECT_THAT(mismatches, testing::IsEmpty());
  }

  static bool BarPainted(const Volarik& program) {
    const RECT bar = BarArea(program.Main());
    POINT origin{bar.left + 1, bar.bottom - 1};
    ::ClientToScreen(program.Main(), &origin);
    const COLORREF bottom = ScreenPixel(origin.x, origin.y);
    return bottom == kRed || bottom == kGreen;
  }
};

TEST_F(UsageBar, SplitsRedAndGreenAsTheDrivesCountsSay) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  ExpectBarMatchesSums(program);
}

TEST_F(UsageBar, StaysInsideItsFrame) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  const HWND frame = ::GetDlgItem(program.Main(), -1);
  ASSERT_NE(frame, nullptr);
  const RECT frameRect = RectInClient(frame, program.Main());
  const RECT bar = BarArea(program.Main());
  EXPECT_GT(bar.left, frameRect.left);
  EXPECT_GT(bar.top, frameRect.top);
  EXPECT_LT(bar.right, frameRect.right);
  EXPECT_LT(bar.bottom, frameRect.bottom);
}

TEST_F(UsageBar, IsPaintedAgainAfterARescanAndAPartialRepaint) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  program.Click(kScan);
  ::UpdateWindow(program.Main());
  ASSERT_TRUE(WaitUntil([&] { return BarPainted(program); }));
  ExpectBarMatchesSums(program);

  RECT lowerHalf = BarArea(program.Main());
  lowerHalf.top = (lowerHalf.top + lowerHalf.bottom) / 2;
  ::InvalidateRect(program.Main(), &lowerHalf, TRUE);
  ::UpdateWindow(program.Main());
  ASSERT_TRUE(WaitUntil([&] { return BarPainted(program); }));
  ExpectBarMatchesSums(program);
}

// Minimised and restored as with the window's minimise box and its system
// menu, each request judged once the program has handled it. Under Wine
// without a window manager the first minimise after the start is undone a
// few milliseconds later (on every start of a loaded machine), so the window
// is minimised until it is.
TEST_F(UsageBar, ComesBackAfterTheWindowWasMinimised) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  const HWND main = program.Main();
  ASSERT_TRUE(WaitUntil([&] {
    if (!::IsIconic(main)) SendBounded(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    return ::IsIconic(main) != FALSE;
  }));
  SendBounded(main, WM_SYSCOMMAND, SC_RESTORE, 0);
  ASSERT_TRUE(WaitUntil([&] { return !::IsIconic(main) && BarPainted(program); }));
  ExpectBarMatchesSums(program);
}

}  // namespace
