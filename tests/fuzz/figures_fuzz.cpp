// Every quadruple of counts gives the figures of the documented arithmetic,
// computed here again in 128 bits.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "survey/size_figures.h"

namespace {

using Wide = unsigned __int128;

// The product can reach about 2^86, hence 128 bits and the cap at the largest 64-bit value. The
// shift comes before the last factor and drops a remainder: 3 clusters of 500 sectors of 512 bytes
// give (1500 >> 10) * 512 = 512, not 750.
std::uint64_t ReferenceKilobytes(std::uint32_t clusters, std::uint32_t sectors,
                                 std::uint32_t bytes) {
  const Wide kilobytes = ((Wide{clusters} * sectors) >> 10) * bytes;
  const Wide largest = ~std::uint64_t{0};
  return static_cast<std::uint64_t>(kilobytes > largest ? largest : kilobytes);
}

// From 1024 KB up the figure is whole megabytes, rounded down; below that it is thousandths, so
// 700 KB give 683.
SizeFigure ReferenceFigure(std::uint64_t kilobytes) {
  if (kilobytes >= 1024) return {static_cast<std::int64_t>(kilobytes / 1024), false};
  return {static_cast<std::int64_t>(kilobytes * 1000 / 1024), true};
}

// Aborts, so that the fuzzer reports the input as a crash in builds with NDEBUG too.
void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckText(const SizeFigure& figure) {
  const std::string text = FigureText(figure);
  // Eleven characters hold every figure below 10^11 megabytes (93 PiB).
  if (figure.value > -10000000000 && figure.value < 100000000000) Check(text.size() <= 11);
  Check(text.size() <= 20);
  // 5 thousandths must read "0,005". Zero and negative thousandths take the other branch, where
  // the text has to begin with the number itself.
  if (figure.thousandths && figure.value > 0) {
    Check(text.size() == 5 && text[0] == '0' && text[1] == ',');
    Check(std::stoll(text.substr(2)) == figure.value);
  } else {
    Check(std::stoll(text) == figure.value);
  }
  Check(FigureForSum(figure) == (figure.thousandths ? 0 : figure.value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 16) return 0;
  ClusterCounts counts;
  std::memcpy(&counts.sectorsPerCluster, data, 4);
  std::memcpy(&counts.bytesPerSector, data + 4, 4);
  std::memcpy(&counts.freeClusters, data + 8, 4);
  std::memcpy(&counts.totalClusters, data + 12, 4);

  const std::uint64_t totalKB =
      ReferenceKilobytes(counts.totalClusters, counts.sectorsPerCluster, counts.bytesPerSector);
  const std::uint64_t freeKB =
      ReferenceKilobytes(counts.freeClusters, counts.sectorsPerCluster, counts.bytesPerSector);
  const DriveFigures figures = ComputeDriveFigures(counts);
  Check(figures.total == ReferenceFigure(totalKB));
  Check(figures.free == ReferenceFigure(freeKB));
  // Used space is the difference of the rounded megabytes: 2048 KB less 2000 KB count as 2 - 1 =
  // 1.
  const std::int64_t wholeDifference =
      static_cast<std::int64_t>(totalKB / 1024) - static_cast<std::int64_t>(freeKB / 1024);
  if (wholeDifference != 0) {
    Check(figures.used == SizeFigure{wholeDifference, false});
  } else {
    // Signed, as free may exceed total. With 2000 KB and 1500 KB both are 1 MB, so the 500 KB
    // between them show as 488 thousandths.
    const __int128 kilobyteDifference = static_cast<__int128>(totalKB) - freeKB;
    Check(figures.used ==
          SizeFigure{static_cast<std::int64_t>(kilobyteDifference * 1000 / 1024), true});
    Check(figures.used.value > -1000 && figures.used.value < 1000);
  }
  CheckText(figures.total);
  CheckText(figures.used);
  CheckText(figures.free);
  return 0;
}
