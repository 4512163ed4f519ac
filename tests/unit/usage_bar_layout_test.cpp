/*
 * Checks the geometry of the usage bar: UsageBarArea places the bar inside its frame, and
 * LayoutUsageBar cuts it at one height into a used part below and a free part above. The split
 * cases start from the constant kReferenceBar, so they do not depend on UsageBarArea.
 */
#include "ui/usage_bar_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// The frame's pixels at 8 point "MS Sans Serif" and 96 dpi: 1.5 × 1.625
// pixels a dialog unit, rounded as MapDialogRect rounds.
constexpr PixelRect kReferenceFrame = {345, 11, 362, 127};
// The gaps to the frame are uneven: 1 pixel at the left, 2 at the top, 3 at the right and bottom.
// This leaves 111 rows to split.
constexpr PixelRect kReferenceBar = {346, 13, 359, 124};

TEST(UsageBarArea, IsTheDocumentedPixelsAtTheReferenceMetrics) {
  EXPECT_EQ(UsageBarArea(kReferenceFrame), kReferenceBar);
}

TEST(UsageBarArea, StaysInsideTheFrameAtOtherMetrics) {
  // Wine's dialog font: 1.5 pixels a unit both ways; and a large font.
  for (const PixelRect frame : {PixelRect{345, 11, 362, 117}, PixelRect{460, 14, 482, 156}}) {
    const PixelRect bar = UsageBarArea(frame);
    EXPECT_GT(bar.left, frame.left);
    EXPECT_GT(bar.top, frame.top);
    EXPECT_LT(bar.right, frame.right);
    EXPECT_LT(bar.bottom, frame.bottom);
    EXPECT_FALSE(bar.IsEmpty());
  }
}

struct BarCase {
  const char* name;
  std::int64_t usedMB;
  std::int64_t totalMB;
  int redTop;  // 124 for no red; 13 for all red
};

class UsageBarSplit : public testing::TestWithParam<BarCase> {};

TEST_P(UsageBarSplit, RedGrowsFromTheBottomAndGreenFillsTheRest) {
  const BarCase& c = GetParam();
  // The red height is 111 * used / total, cut down: 500 of 2000 gives 27.75, so 27 rows and a top
  // at 97. Used is held between 0 and the total, and a zero total gives no red.
  const UsageBarParts parts = LayoutUsageBar(kReferenceBar, c.usedMB, c.totalMB);
  EXPECT_EQ(parts.used, (PixelRect{346, c.redTop, 359, 124}));
  EXPECT_EQ(parts.free, (PixelRect{346, 13, 359, c.redTop}));
  EXPECT_EQ(parts.used.IsEmpty(), c.redTop == 124);
  EXPECT_EQ(parts.free.IsEmpty(), c.redTop == 13);
}

INSTANTIATE_TEST_SUITE_P(
    Totals, UsageBarSplit,
    testing::Values(BarCase{"NothingUsed", 0, 2000, 124}, BarCase{"AllUsed", 2000, 2000, 13},
                    BarCase{"BeforeTheFirstScan", 1, 1, 13}, BarCase{"AQuarter", 500, 2000, 97},
                    BarCase{"LessThanAPixel", 1, 1000, 124},
                    BarCase{"MoreUsedThanTotal", 3000, 2000, 13}, BarCase{"ZeroTotal", 0, 0, 124},
                    BarCase{"NegativeUsed", -5, 2000, 124},
                    BarCase{"Beyond32Bits", 3000000000, 6000000000, 69},
                    BarCase{"NearTheLargestSums", std::numeric_limits<std::int64_t>::max() / 2,
                            std::numeric_limits<std::int64_t>::max(), 69}),
    [](const testing::TestParamInfo<BarCase>& info) { return info.param.name; });

}  // namespace
