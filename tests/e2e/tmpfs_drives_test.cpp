#include "program_test.h"

namespace {

// T:, U: and V: are tmpfs drives of 16 TiB, 20 TiB and 700 KiB while these
// cases run.
class TmpfsDrives : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (!DrivesOfFixedSizes() ||
        ::GetFileAttributesA("C:\\volarik\\tmpfs-available") == INVALID_FILE_ATTRIBUTES) {
      GTEST_SKIP() << "no tmpfs drives of 16 TiB, 20 TiB and 700 KiB: mounting them needs root";
    }
  }
};

// Wine reports 4 KiB clusters: 16 TiB are 2^32 of them, one more than the
// cluster counts hold, and 20 TiB wrap to 4 TiB. The exact byte counts show
// the true sizes; below a megabyte the figures are thousandths with a comma.
TEST_F(TmpfsDrives, ShowTheirTrueSizes) {
  Volarik program;
  ASSERT_TRUE(program.Started());
  const TableAndDrives table = ScanTable(program, "CDFGNTUV");
  EXPECT_EQ(table.shown, table.expected);
  ASSERT_EQ(table.shown.size(), 9u);
  EXPECT_EQ(table.shown[5][2], "T:");
  EXPECT_EQ(table.shown[5][3], "16777216");
  EXPECT_EQ(table.shown[5][5], "16777216");
  EXPECT_EQ(table.shown[6][2], "U:");
  EXPECT_EQ(table.shown[6][3], "20971520");
  EXPECT_EQ(table.shown[6][4], "0");
  EXPECT_EQ(table.shown[6][5], "20971520");
  EXPECT_EQ(table.shown[7][2], "V:");
  EXPECT_EQ(table.shown[7][3], "0,683");
  EXPECT_EQ(table.shown[7][4], "0");
  EXPECT_EQ(table.shown[7][5], "0,683");
  EXPECT_GT(std::stoll(table.shown.back()[3]), 37748736);
}

}  // namespace
