/*
 * Ends the running program in three ways, by the exit button, by Escape and by the system menu's
 * close command, and expects exit code 0 from each. Every EndCase holds a callback that the one
 * test body runs on a freshly started program.
 */
#include "program_test.h"

namespace {

struct EndCase {
  const char* name;
  std::function<void(const Volarik&)> end;
};

class Ending : public ProgramTest, public testing::WithParamInterface<EndCase> {};

TEST_P(Ending, EndsTheProcess) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  GetParam().end(program);
  // The wait comes first, because the exit code is final only once the process has ended.
  ASSERT_TRUE(program.WaitForExit());
  EXPECT_EQ(program.ExitCode(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Ending,
    testing::Values(EndCase{"ExitButton", [](const Volarik& p) { p.PostClick(kExit); }},
                    EndCase{"EscapeKey",
                            [](const Volarik& p) {
                              ::PostMessageA(p.Item(kExit), WM_KEYDOWN, VK_ESCAPE, 0);
                              ::PostMessageA(p.Item(kExit), WM_KEYUP, VK_ESCAPE, 0);
                            }},
                    EndCase{"CloseBox",
                            [](const Volarik& p) {
                              ::PostMessageA(p.Main(), WM_SYSCOMMAND, SC_CLOSE, 0);
                            }}),
    [](const testing::TestParamInfo<EndCase>& info) { return info.param.name; });

}  // namespace
