#include "ui/column_fit.h"

#include <gtest/gtest.h>

namespace {

struct FitCase {
  const char* name;
  ColumnWidthArray contents;
  std::int32_t available;
  ColumnWidthArray fitted;
};

constexpr std::int32_t kLeast = 20;

class ColumnFit : public testing::TestWithParam<FitCase> {};

TEST_P(ColumnFit, FiguresKeepTheirWidthAndTheMountTakesTheRest) {
  const FitCase& c = GetParam();
  EXPECT_EQ(FitColumnsToView(c.contents, c.available, kLeast), c.fitted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnFit,
    testing::Values(
        // Room to spare: the mount column grows into it.
        FitCase{"room", {50, 40, 60, 45, 45, 45}, 400, {50, 40, 175, 45, 45, 45}},
        FitCase{"exact", {50, 40, 60, 45, 45, 45}, 285, {50, 40, 60, 45, 45, 45}},
        // A long mount point is shortened to what is left.
        FitCase{"long mount", {50, 40, 900, 45, 45, 45}, 300, {50, 40, 75, 45, 45, 45}},
        // Less than the least for the mount: the name, then the format give.
        FitCase{"long name", {300, 40, 900, 45, 45, 45}, 300, {105, 40, 20, 45, 45, 45}},
        FitCase{"long both", {300, 200, 900, 45, 45, 45}, 200, {20, 25, 20, 45, 45, 45}},
        FitCase{"narrow", {300, 200, 900, 45, 45, 45}, 100, {20, 20, 20, 45, 45, 45}}),
    [](const testing::TestParamInfo<FitCase>& info) {
      std::string name = info.param.name;
      for (char& c : name) c = c == ' ' ? '_' : c;
      return name;
    });

}  // namespace
