/*
 * Checks the path from a drive's raw counts to the text for its size. Large 64-bit unit counts are
 * folded into cluster counts; from these come kilobytes, then total, used and free figures, and
 * lastly a text or a whole-megabyte amount for a sum. Divisions along the way cut remainders off,
 * so an expected value can lie below what exact arithmetic would give. The cases hold only
 * constants and share no changing state, so they can run in any order.
 */
#include "survey/size_figures.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

constexpr SizeFigure Megabytes(std::int64_t value) { return {value, false}; }
// The flag changes the unit: the value then counts thousandths of a megabyte, so Thousandths(500)
// is half a megabyte and Megabytes(500) is five hundred whole ones.
constexpr SizeFigure Thousandths(std::int64_t value) { return {value, true}; }

TEST(TableKilobytes, DividesSectorsBy1024BeforeMultiplyingBySectorSize) {
  // 1023 sectors of 512 bytes are 511.5 KB, but drop to 0 before the multiply.
  EXPECT_EQ(TableKilobytes(1023, 1, 512), 0u);
  // The arguments are clusters, sectors per cluster and bytes per sector. 2047 / 1024 is cut to 1
  // and gives 512; 2847 / 1024 is cut to 2 and gives 1024. Multiplying first would give 1023 and
  // 1423.
  EXPECT_EQ(TableKilobytes(2047, 1, 512), 512u);
  EXPECT_EQ(TableKilobytes(2847, 1, 512), 1024u);
  // 4711 * 4711 is 22193521 sectors, which the division cuts to 21673, and 21673 * 4711 is
  // 102101503.
  EXPECT_EQ(TableKilobytes(4711, 4711, 4711), 102101503u);
}

TEST(TableKilobytes, KeepsProductsBeyond32Bits) {
  // 2^32 sectors would wrap to 0 in 32 bits.
  EXPECT_EQ(TableKilobytes(4194304, 1024, 512), 2147483648u);
}

TEST(TableKilobytes, StaysAtTheLargestValueInsteadOfWrapping) {
  // The sector count still fits in 64 bits, but after the division nearly 2^54 is multiplied by
  // nearly 2^32, which does not. A wrapped product could pass for a real, much smaller size.
  EXPECT_EQ(TableKilobytes(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF), UINT64_MAX);
}

struct KilobyteCase {
  std::uint32_t kilobytes;
  SizeFigure figure;
  const char* text;
};

class MegabyteBoundary : public testing::TestWithParam<KilobyteCase> {};

// 1024 sectors of one byte make one table kilobyte, so clusters = kilobytes.
TEST_P(MegabyteBoundary, TotalAndFreeFollowTheSameRule) {
  const KilobyteCase& c = GetParam();
  // Total and free get the same count, so used is zero in each of these cases; DriveFiguresOf
  // covers it.
  const DriveFigures figures = ComputeDriveFigures({1024, 1, c.kilobytes, c.kilobytes});
  EXPECT_EQ(figures.total, c.figure);
  EXPECT_EQ(figures.free, c.figure);
  EXPECT_EQ(FigureText(figures.total), c.text);
}

// The unit changes at 1024 KB. Below that the figure is kilobytes * 1000 / 1024, cut down: 2 gives
// 1.95 and so 1, and 1023 gives 999.02 and so 999. From 1024 on only whole megabytes remain, so
// 2047 still reads 1.
INSTANTIATE_TEST_SUITE_P(Kilobytes, MegabyteBoundary,
                         testing::Values(KilobyteCase{0, Thousandths(0), "0"},
                                         KilobyteCase{1, Thousandths(0), "0"},
                                         KilobyteCase{2, Thousandths(1), "0,001"},
                                         KilobyteCase{512, Thousandths(500), "0,500"},
                                         KilobyteCase{1023, Thousandths(999), "0,999"},
                                         KilobyteCase{1024, Megabytes(1), "1"},
                                         KilobyteCase{2047, Megabytes(1), "1"},
                                         KilobyteCase{2048, Megabytes(2), "2"}));

// Each figure has its own unit: one drive can have its total in megabytes and its used space in
// thousandths.
struct DriveCase {
  const char* name;
  ClusterCounts counts;
  SizeFigure total;
  SizeFigure used;
  SizeFigure free;
};

class DriveFiguresOf : public testing::TestWithParam<DriveCase> {};

TEST_P(DriveFiguresOf, GivesTotalUsedAndFree) {
  const DriveCase& c = GetParam();
  const DriveFigures figures = ComputeDriveFigures(c.counts);
  // EmptyTwoGigabyteDrive has 65535 * 64 = 4194240 sectors, cut to 4095 by the division by 1024.
  // Times 512 that is 2096640 KB, or 2047 whole megabytes.
  EXPECT_EQ(figures.total, c.total);
  // The rounded total and free are not enough to get used: 2048 KB and 2560 KB both read 2
  // megabytes, yet used is -512 KB, or -500 thousandths. With 5120 KB free it is -3072 KB, or -3
  // megabytes. A negative result stays negative and is not raised to zero.
  EXPECT_EQ(figures.used, c.used);
  // SmallFloppyLikeDrive has 1000 free sectors, fewer than 1024, so its free figure is 0 and its
  // whole megabyte counts as used.
  EXPECT_EQ(figures.free, c.free);
}

// ClusterCounts are {sectorsPerCluster, bytesPerSector, freeClusters, totalClusters}.
INSTANTIATE_TEST_SUITE_P(Drives, DriveFiguresOf,
                         testing::Values(DriveCase{"SmallFloppyLikeDrive",
                                                   {1, 512, 1000, 2847},
                                                   Megabytes(1),
                                                   Megabytes(1),
                                                   Thousandths(0)},
                                         DriveCase{"EmptyTwoGigabyteDrive",
                                                   {64, 512, 65535, 65535},
                                                   Megabytes(2047),
                                                   Thousandths(0),
                                                   Megabytes(2047)},
                                         DriveCase{"FullTwoGigabyteDrive",
                                                   {64, 512, 0, 65535},
                                                   Megabytes(2047),
                                                   Megabytes(2047),
                                                   Thousandths(0)},
                                         DriveCase{"AllCounts4711",
                                                   {4711, 4711, 4711, 4711},
                                                   Megabytes(99708),
                                                   Thousandths(0),
                                                   Megabytes(99708)},
                                         DriveCase{"MoreFreeThanTotalInOneMegabyte",
                                                   {1024, 1, 2560, 2048},
                                                   Megabytes(2),
                                                   Thousandths(-500),
                                                   Megabytes(2)},
                                         DriveCase{"MoreWholeFreeMegabytesThanTotal",
                                                   {1024, 1, 5120, 2048},
                                                   Megabytes(2),
                                                   Megabytes(-3),
                                                   Megabytes(5)},
                                         DriveCase{"TwoTebibytesOf1024SectorClusters",
                                                   {1024, 512, 0, 4194304},
                                                   Megabytes(2097152),
                                                   Megabytes(2097152),
                                                   Thousandths(0)},
                                         DriveCase{"FourTebibytes",
                                                   {8, 512, 268435456, 1073741824},
                                                   Megabytes(4194304),
                                                   Megabytes(3145728),
                                                   Megabytes(1048576)},
                                         DriveCase{"TwentyTebibytes",
                                                   {64, 512, 0, 671088640},
                                                   Megabytes(20971520),
                                                   Megabytes(20971520),
                                                   Thousandths(0)}),
                         [](const testing::TestParamInfo<DriveCase>& info) {
                           // GoogleTest puts this at the end of the test's name, so a new case
                           // needs a name of letters and digits that no other case here has.
                           return info.param.name;
                         });

TEST(FigureText, ShowsEveryShape) {
  // Only positive thousandths get the leading "0," and the padding to three digits, so 5 reads
  // 0,005. Negative ones print as the plain count, and zero is a bare 0 in both units.
  const struct {
    SizeFigure figure;
    const char* text;
  } cases[] = {
      {Thousandths(5), "0,005"},
      {Thousandths(500), "0,500"},
      {Thousandths(999), "0,999"},
      {Thousandths(0), "0"},
      {Thousandths(-500), "-500"},
      {Thousandths(-1), "-1"},
      {Megabytes(0), "0"},
      {Megabytes(1), "1"},
      {Megabytes(2047), "2047"},
      {Megabytes(-3), "-3"},
      {Megabytes(20971520), "20971520"},
  };
  for (const auto& c : cases) {
    // The value and its flag are printed on failure because the text alone does not tell which
    // entry failed: "0" stands for both units.
    EXPECT_EQ(FigureText(c.figure), c.text) << c.figure.value << " " << c.figure.thousandths;
  }
}

TEST(DecimalText, WritesWhatToStringWrites) {
  // The smallest value is the hard one: its magnitude, 2^63, does not fit in int64_t, so it cannot
  // simply be negated before its digits are taken. 1099511627776 is 2^40, past 32 bits.
  const std::int64_t values[] = {0,
                                 7,
                                 -7,
                                 10,
                                 -10,
                                 1099511627776,
                                 std::numeric_limits<std::int64_t>::max(),
                                 std::numeric_limits<std::int64_t>::min()};
  for (const std::int64_t value : values) EXPECT_EQ(DecimalText(value), std::to_string(value));
}

TEST(FigureForSum, AddsWholeMegabytesOnly) {
  // A figure below one megabyte adds nothing in either direction: 999 thousandths count as 0,
  // neither rounded up to 1 nor added as 999.
  EXPECT_EQ(FigureForSum(Thousandths(999)), 0);
  EXPECT_EQ(FigureForSum(Thousandths(-999)), 0);
  EXPECT_EQ(FigureForSum(Thousandths(0)), 0);
  EXPECT_EQ(FigureForSum(Megabytes(2047)), 2047);
  EXPECT_EQ(FigureForSum(Megabytes(-3)), -3);
  EXPECT_EQ(FigureForSum(Megabytes(20971520)), 20971520);
}

}  // namespace

namespace {

constexpr std::uint64_t kTiB = std::uint64_t{1} << 40;
constexpr std::uint64_t kLargest64 = ~std::uint64_t{0};

// The expected sizes are in kilobytes, not cluster fields, so the folding is free to choose any
// split into clusters and sectors that keeps the size.
struct FoldCase {
  const char* name;
  std::uint64_t unitBytes;
  std::uint64_t totalUnits;
  std::uint64_t freeUnits;
  std::uint64_t totalKilobytes;
  std::uint64_t freeKilobytes;
};

class FoldedCounts : public testing::TestWithParam<FoldCase> {};

TEST_P(FoldedCounts, FitIn32BitsAndKeepTheSize) {
  const FoldCase& c = GetParam();
  const ClusterCounts counts = FoldIntoClusterCounts(c.unitBytes, c.totalUnits, c.freeUnits);
  // The split must survive the division by 1024 in TableKilobytes. With one 512-byte sector per
  // cluster, 716800 bytes would be 1400 sectors and come back as 512 KB instead of 700.
  EXPECT_EQ(TableKilobytes(counts.totalClusters, counts.sectorsPerCluster, counts.bytesPerSector),
            c.totalKilobytes);
  EXPECT_EQ(TableKilobytes(counts.freeClusters, counts.sectorsPerCluster, counts.bytesPerSector),
            c.freeKilobytes);
  // Free is held to the total: 5000 free units out of 1000 give 4000 KB for both, so used cannot
  // turn negative.
  EXPECT_LE(counts.freeClusters, counts.totalClusters);
}

// In the shifts, * binds before >>, so 16 * kTiB >> 10 is the whole byte count in kilobytes.
// TwoToTheSixtyThreeFragments really holds 2^65 KB with 2^64 free; dividing both by 4 gives 2^63
// and 2^62, still half free. HugeFragments is divided by 4 as well.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FoldedCounts,
    testing::Values(FoldCase{"SmallDriveInBytes", 1, 716800, 358400, 700, 350},
                    FoldCase{"SixteenTebibytesInBytes", 1, 16 * kTiB, 16 * kTiB, 16 * kTiB >> 10,
                             16 * kTiB >> 10},
                    FoldCase{"TwentyTebibytesHalfFull", 1, 20 * kTiB, 10 * kTiB, 20 * kTiB >> 10,
                             10 * kTiB >> 10},
                    FoldCase{"HundredTebibytesInBytes", 1, 100 * kTiB, 3 * kTiB, 100 * kTiB >> 10,
                             3 * kTiB >> 10},
                    FoldCase{"FragmentsOf4KiB", 4096, 1000, 250, 4000, 1000},
                    FoldCase{"MoreFreeThanTotal", 4096, 1000, 5000, 4000, 4000},
                    // 2^64 - 1 bytes fold into clusters of 2^32 bytes: exact to the cluster.
                    FoldCase{"LargestByteCount", 1, kLargest64, kLargest64,
                             (kLargest64 >> 32 << 32) >> 10, (kLargest64 >> 32 << 32) >> 10},
                    // Past 2^64 bytes every kilobyte stays: exactly 2^64 bytes, and
                    // 2^72 bytes half free.
                    FoldCase{"TwoToTheSixtyFourBytes", 4096, std::uint64_t{1} << 52, 0,
                             std::uint64_t{1} << 54, 0},
                    FoldCase{"TwoToTheSeventyTwoBytesHalfFree", 4096, std::uint64_t{1} << 60,
                             std::uint64_t{1} << 59, std::uint64_t{1} << 62,
                             std::uint64_t{1} << 61},
                    // Past 2^64 KiB (2^63 fragments of 4 KiB, 2^44 of nearly 4 GiB) both
                    // counts are folded by one factor: the share holds and nothing wraps.
                    FoldCase{"TwoToTheSixtyThreeFragments", 4096, std::uint64_t{1} << 63,
                             std::uint64_t{1} << 62, std::uint64_t{1} << 63,
                             std::uint64_t{1} << 62},
                    FoldCase{"HugeFragments", 0xFFFFF000, std::uint64_t{1} << 44,
                             std::uint64_t{1} << 43, 18446726481523507200u, 9223363240761753600u}),
    [](const testing::TestParamInfo<FoldCase>& info) { return std::string(info.param.name); });

}  // namespace
