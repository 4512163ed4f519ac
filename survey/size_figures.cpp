#include "survey/size_figures.h"

#include <iterator>
#include <limits>

namespace {

constexpr std::uint64_t kKilobytesPerMegabyte = 1024;

SizeFigure FigureOfKilobytes(std::uint64_t kilobytes) {
  if (kilobytes >= kKilobytesPerMegabyte) {
    return {static_cast<std::int64_t>(kilobytes >> 10), false};
  }
  // × 1000 / 1024 is exact as × 125 / 128.
  return {static_cast<std::int64_t>(kilobytes * 125 / 128), true};
}

}  // namespace

std::uint64_t TableKilobytes(std::uint32_t clusters, std::uint32_t sectorsPerCluster,
                             std::uint32_t bytesPerSector) {
  const std::uint64_t sectorKilos = (std::uint64_t{clusters} * sectorsPerCluster) >> 10;
  std::uint64_t kilobytes = 0;
  if (__builtin_mul_overflow(sectorKilos, std::uint64_t{bytesPerSector}, &kilobytes)) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return kilobytes;
}

ClusterCounts FoldIntoClusterCounts(std::uint64_t unitBytes, std::uint64_t totalUnits,
                                    std::uint64_t freeUnits) {
  constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t sectorsPerCluster = unitBytes != 0 ? unitBytes : 1;
  std::uint64_t bytesPerSector = 1;
  std::uint64_t total = totalUnits;
  std::uint64_t free = freeUnits < total ? freeUnits : total;
  while (sectorsPerCluster > kLargest) {
    sectorsPerCluster >>= 1;
    bytesPerSector <<= 1;
  }
  // Each halving of both counts doubles the cluster while it can grow; past
  // that (beyond 2^96 bytes) both are halved alone, so that the used share
  // holds.
  while (total > kLargest) {
    if (sectorsPerCluster <= kLargest / 2) {
      sectorsPerCluster <<= 1;
    } else if (bytesPerSector <= kLargest / 2) {
      bytesPerSector <<= 1;
    }
    total >>= 1;
    free >>= 1;
  }
  // The same for a size beyond what the table's kilobytes hold (2^64 KiB).
  std::uint64_t kilobytes = 0;
  while (__builtin_mul_overflow((total * sectorsPerCluster) >> 10, bytesPerSector, &kilobytes)) {
    total >>= 1;
    free >>= 1;
  }
  return {static_cast<std::uint32_t>(sectorsPerCluster), static_cast<std::uint32_t>(bytesPerSector),
          static_cast<std::uint32_t>(free), static_cast<std::uint32_t>(total)};
}

DriveFigures ComputeDriveFigures(const ClusterCounts& counts) {
  const std::uint64_t totalKB =
      TableKilobytes(counts.totalClusters, counts.sectorsPerCluster, counts.bytesPerSector);
  const std::uint64_t freeKB =
      TableKilobytes(counts.freeClusters, counts.sectorsPerCluster, counts.bytesPerSector);

  DriveFigures figures;
  figures.total = FigureOfKilobytes(totalKB);
  figures.free = FigureOfKilobytes(freeKB);

  // Both megabyte parts are below 2^54, so the difference is exact.
  const std::int64_t wholeMegabytes =
      static_cast<std::int64_t>(totalKB >> 10) - static_cast<std::int64_t>(freeKB >> 10);
  if (wholeMegabytes != 0) {
    figures.used = {wholeMegabytes, false};
  } else {
    // Same megabyte part: the kilobyte difference lies within ±1023.
    const std::int64_t kilobyteDifference =
        static_cast<std::int64_t>(totalKB & 1023) - static_cast<std::int64_t>(freeKB & 1023);
    figures.used = {kilobyteDifference * 125 / 128, true};
  }
  return figures;
}

std::string FigureText(const SizeFigure& figure) {
  if (figure.thousandths && figure.value > 0) {
    // Values in thousandths lie between 1 and 999: their digits come by
    // 32-bit division, which a 32-bit program does without a library routine.
    const auto thousandths = static_cast<unsigned>(figure.value);
    const auto digit = [thousandths](unsigned place) {
      return static_cast<char>('0' + thousandths / place % 10);
    };
    return {'0', ',', digit(100), digit(10), digit(1)};
  }
  return DecimalText(figure.value);
}

std::string DecimalText(std::int64_t value) {
  // 19 digits and the sign of the smallest value.
  char digits[20];
  char* first = std::end(digits);
  std::uint64_t rest = value < 0 ? 0 - static_cast<std::uint64_t>(value) : value;
  do {
    const std::uint64_t tens = rest / 10;
    *--first = static_cast<char>('0' + (rest - tens * 10));
    rest = tens;
  } while (rest != 0);
  if (value < 0) *--first = '-';
  return std::string(first, std::end(digits));
}

std::int64_t FigureForSum(const SizeFigure& figure) {
  return figure.thousandths ? figure.value / 1024 : figure.value;
}
