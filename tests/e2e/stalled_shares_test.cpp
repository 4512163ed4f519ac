#include <windows.h>

#include <tlhelp32.h>

#include <cstdio>
#include <fstream>

#include "program_test.h"

namespace {

using testing::ElementsAre;

constexpr const char* kSharesFolder = "C:\\volarik\\shares\\";

// Network drives O: to S: on shares whose behaviour a case sets.
class StalledShares : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (::GetFileAttributesA((std::string(kSharesFolder) + "available").c_str()) ==
        INVALID_FILE_ATTRIBUTES) {
      GTEST_SKIP() << "the stalling shares are not mounted: this machine has no /dev/fuse or "
                      "no fuse3 library";
    }
  }
  void TearDown() override {
    for (char letter : {'o', 'p', 'q', 'r', 's'}) SetShare(letter, "gone");
    ProgramTest::TearDown();
  }

  static void SetShare(char letter, const char* mode) {
    std::ofstream(std::string(kSharesFolder) + letter) << mode << '\n';
  }

  // Closes the program's "ERROR" boxes as they come, counting them.
  static void CloseErrorBoxes(const Volarik& program, int& closed) {
    for (HWND box : DialogsOf(program.ProcessId())) {
      if (box == program.Main() || MessageBoxText(box) != "ERROR") continue;
      ::PostMessageA(box, WM_COMMAND, IDOK, 0);
      WaitUntil([&] { return !::IsWindowVisible(box); });
      ++closed;
    }
  }

  // The row of a drive whose counts did not come in time. Its volume texts
  // came: they are asked beside the counts, not after them, and Wine's
  // shares answer them without the server.
  static std::vector<std::string> StalledRow(char letter) {
    return {"", "NTFS", std::string{letter, ':'}, "", "", ""};
  }
};

struct StallCase {
  const char* name;
  std::vector<std::pair<char, const char*>> shares;
};

class StalledAtStart : public StalledShares, public testing::WithParamInterface<StallCase> {};

TEST_P(StalledAtStart, TheWindowReachesOkInTimeWithEveryOtherDriveExact) {
  std::string stalledLetters;
  for (const auto& [letter, mode] : GetParam().shares) {
    SetShare(letter, mode);
    stalledLetters += static_cast<char>(letter - 'a' + 'A');
  }
  SKIP_UNLESS_DRIVES_OF_FIXED_SIZES();
  const std::vector<std::vector<std::string>> expected = ExpectedRows(kListedLetters);
  const DWORD start = ::GetTickCount();
  Volarik program(kProgramPath, Volarik::Wait::No);
  int errorBoxes = 0;
  // In time: a dead share never answers, so reaching ok at all shows that
  // the start waited for none, and the slow share's row without figures
  // below shows that it did not wait for that one either.
  ASSERT_TRUE(program.WaitForMainWindow([&] { CloseErrorBoxes(program, errorBoxes); }));
  ASSERT_TRUE(WaitUntil([&] { return StoredWindowText(program.Item(kStatus)) == "ok"; }));
  std::printf("start to ok: %lu ms\n", static_cast<unsigned long>(::GetTickCount() - start));
  // The volume texts came: no box.
  EXPECT_EQ(errorBoxes, 0);

  std::vector<std::vector<std::string>> wanted(expected.begin(), expected.end() - 1);
  std::vector<int> pictures = {1, 1, 2, 1, 3};
  for (char letter : stalledLetters) {
    wanted.push_back(StalledRow(letter));
    pictures.push_back(5);
  }
  wanted.push_back(expected.back());
  pictures.push_back(7);
  EXPECT_EQ(program.Rows(), wanted);
  EXPECT_EQ(program.Pictures(), pictures);

  // A thread still blocked on a share keeps nothing from ending.
  program.PostClick(kExit);
  ASSERT_TRUE(program.WaitForExit());
  EXPECT_EQ(program.ExitCode(), 0u);
}

// A share that opens at once but whose free-space query fails.
TEST_F(StalledShares, AShareWhoseFreeSpaceQueryFailsShowsPictureFiveAndNoFigures) {
  SKIP_UNLESS_DRIVES_OF_FIXED_SIZES();
  SetShare('r', "broken");
  const std::vector<std::string> sums = ExpectedRows(kListedLetters).back();
  Volarik program(kProgramPath, Volarik::Wait::No);
  int errorBoxes = 0;
  ASSERT_TRUE(program.WaitForMainWindow([&] { CloseErrorBoxes(program, errorBoxes); }));
  const std::vector<std::vector<std::string>> rows = program.Rows();
  const std::vector<int> pictures = program.Pictures();
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[5][2], "R:");
  EXPECT_THAT(std::vector<std::string>(rows[5].begin() + 3, rows[5].end()),
              ElementsAre("", "", ""));
  EXPECT_EQ(pictures[5], 5);
  // The sums are the other drives' alone.
  EXPECT_EQ(rows.back(), sums);
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, StalledAtStart,
    testing::Values(StallCase{"OneDeadShare", {{'o', "dead"}}},
                    StallCase{"ThreeDeadShares", {{'o', "dead"}, {'p', "dead"}, {'q', "dead"}}},
                    StallCase{"SlowShare", {{'s', "slow"}}}),
    [](const testing::TestParamInfo<StallCase>& info) { return info.param.name; });

// A share whose lookups hang after the start stays in the list while its
// calls are stuck, rescan after rescan: its letter, the not-answering
// picture, no figures; the sums are the other drives'.
TEST_F(StalledShares, AShareThatHangsAfterTheStartKeepsItsRowAtEveryRescan) {
  SKIP_UNLESS_DRIVES_OF_FIXED_SIZES();
  SetShare('o', "answer");
  Volarik program;
  ASSERT_TRUE(program.Started());
  ASSERT_THAT(program.Pictures(), ElementsAre(1, 1, 2, 1, 3, 3, 7));
  const std::vector<std::string> sums = ExpectedRows(kListedLetters).back();
  SetShare('o', "hung");
  const HWND status = program.Item(kStatus);
  int errorBoxes = 0;
  for (int scan = 1; scan <= 3; ++scan) {
    SCOPED_TRACE("rescan " + std::to_string(scan));
    ::SetWindowTextA(status, "");
    program.PostClick(kScan);
    ASSERT_TRUE(WaitUntil([&] {
      CloseErrorBoxes(program, errorBoxes);
      return StoredWindowText(status) == "ok";
    }));
    const std::vector<std::vector<std::string>> rows = program.Rows();
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[5][2], "O:");
    EXPECT_THAT(std::vector<std::string>(rows[5].begin() + 3, rows[5].end()),
                ElementsAre("", "", ""));
    EXPECT_THAT(program.Pictures(), ElementsAre(1, 1, 2, 1, 3, 5, 7));
    EXPECT_EQ(rows.back(), sums);
  }
}

// While a rescan waits for a dead share, the window paints: the list shows
// the emptied table, not the last scan's; a click on Info in the middle of
// the scan opens nothing until the scan has ended.
TEST_F(StalledShares, TheWindowPaintsWhileARescanWaits) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  SetShare('o', "dead");
  const HWND status = program.Item(kStatus);
  std::vector<std::uint32_t> lastScan;
  // The first look may come before the window is on the screen.
  WaitUntil([&] {
    const std::vector<std::uint32_t> before = ScreenPixelsOf(program.List());
    ::Sleep(100);
    lastScan = ScreenPixelsOf(program.List());
    return lastScan == before;
  });

  program.PostClick(kScan);
  ASSERT_TRUE(WaitUntil([&] { return StoredWindowText(status) == "in Arbeit"; }));
  program.PostClick(kInfo);

  // Until the scan ends at the deadline, no dialog opens and the list on
  // the screen changes.
  bool repainted = false;
  bool dialogDuringTheScan = false;
  ASSERT_TRUE(WaitUntil([&] {
    repainted = repainted || ScreenPixelsOf(program.List()) != lastScan;
    if (StoredWindowText(status) == "ok") return true;
    dialogDuringTheScan = dialogDuringTheScan || DialogsOf(program.ProcessId()).size() > 1;
    return false;
  }));
  EXPECT_TRUE(repainted);
  EXPECT_FALSE(dialogDuringTheScan);
  // The click waited for the end of the scan's wait, as all input does.
  const HWND about = WaitForDialog(program.ProcessId(), "Info");
  if (about != nullptr) ::PostMessageA(about, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitUntil([&] { return DialogsOf(program.ProcessId()).size() == 1; }));
}

// The threads of a process, as the system counts them.
int ThreadsOf(DWORD processId) {
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  int threads = 0;
  for (BOOL more = ::Thread32First(snapshot, &entry); more;
       more = ::Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID == processId) ++threads;
  }
  ::CloseHandle(snapshot);
  return threads;
}

// A dead share holds one stuck call, whatever the number of rescans: after
// a hundred presses of "Ermitteln" the process has the threads it had after
// one, and each rescan shows the share as the first one left it.
TEST_F(StalledShares, AHundredRescansLeaveNoMoreThreads) {
  SetShare('o', "dead");
  Volarik program;
  ASSERT_TRUE(program.Started());
  program.Click(kScan);
  const int afterOne = ThreadsOf(program.ProcessId());
  const auto firstRows = program.Rows();
  for (int scan = 0; scan < 100; ++scan) program.Click(kScan);
  const int afterHundred = ThreadsOf(program.ProcessId());
  EXPECT_LE(afterHundred, afterOne + 2) << "after one: " << afterOne;
  EXPECT_EQ(program.Rows(), firstRows);
  std::printf("threads after 1 rescan: %d, after 101: %d\n", afterOne, afterHundred);
}

}  // namespace
