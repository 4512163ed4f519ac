#include "ui/column_fit.h"

#include <gtest/gtest.h>

namespace {

// Every column's least width alike, or as its header needs.
constexpr ColumnWidthArray kLeast = {20, 20, 20, 20, 20, 20};
constexpr ColumnWidthArray kHeaders = {30, 35, 25, 20, 20, 20};

struct FitCase {
  const char* name;
  ColumnWidthArray contents;
  std::int32_t available;
  ColumnWidthArray fitted;
  ColumnWidthArray least = kLeast;
};

class ColumnFit : public testing::TestWithParam<FitCase> {};

TEST_P(ColumnFit, FiguresKeepTheirWidthAndTheMountTakesTheRest) {
  const FitCase& c = GetParam();
  EXPECT_EQ(FitColumnsToView(c.contents, c.available, c.least), c.fitted);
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
        FitCase{"narrow", {300, 200, 900, 45, 45, 45}, 100, {20, 20, 20, 45, 45, 45}},
        // No column gives up more than its header needs.
        FitCase{
            "headers narrow", {300, 200, 900, 45, 45, 45}, 100, {30, 35, 25, 45, 45, 45}, kHeaders},
        FitCase{"headers long mount",
                {50, 40, 900, 45, 45, 45},
                240,
                {40, 40, 25, 45, 45, 45},
                kHeaders}),
    [](const testing::TestParamInfo<FitCase>& info) {
      std::string name = info.param.name;
      for (char& c : name) c = c == ' ' ? '_' : c;
      return name;
    });

}  // namespace
