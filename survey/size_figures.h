#pragma once

#include <cstdint>
#include <string>

// The four answers of one drive's free-space query.
struct ClusterCounts {
  std::uint32_t sectorsPerCluster = 0;
  std::uint32_t bytesPerSector = 0;
  std::uint32_t freeClusters = 0;
  std::uint32_t totalClusters = 0;
};

// Whole megabytes, or thousandths of a megabyte below one megabyte.
struct SizeFigure {
  std::int64_t value = 0;
  bool thousandths = false;

  bool operator==(const SizeFigure&) const = default;
};

struct DriveFigures {
  SizeFigure total;
  SizeFigure used;
  SizeFigure free;
};

// Kilobytes as the drive table counts them: the sector count is divided by
// 1024 before it is multiplied by the sector size, so the result is a
// multiple of the sector size. Exact in 64 bits; a product beyond 2^64 - 1
// kilobytes (no real drive comes near) stays at 2^64 - 1.
std::uint64_t TableKilobytes(std::uint32_t clusters, std::uint32_t sectorsPerCluster,
                             std::uint32_t bytesPerSector);

// Counts that hold a system's size answers in 32 bits without losing size:
// `totalUnits` and `freeUnits` units of `unitBytes` bytes each become
// clusters of one-byte sectors, and while the counts do not fit 32 bits each
// halving of them doubles the cluster, then the sector. Free is at most
// total. Sizes past 2^64 bytes keep their kilobytes exact up to 2^64 KiB
// (16 ZiB); past that both counts are folded by one factor, so that the used
// share holds.
ClusterCounts FoldIntoClusterCounts(std::uint64_t unitBytes, std::uint64_t totalUnits,
                                    std::uint64_t freeUnits);

// The three figures of a drive's counts.
DriveFigures ComputeDriveFigures(const ClusterCounts& counts);

// "0,005" for five thousandths; plain decimal otherwise ("-500", "2047").
std::string FigureText(const SizeFigure& figure);

// A whole number in decimal, with a minus sign when negative, as
// std::to_string writes it; by one division a digit, so that a 32-bit
// program needs one 64-bit division routine of the run-time and no table.
std::string DecimalText(std::int64_t value);

// What a figure adds to its column's sum: whole megabytes only.
std::int64_t FigureForSum(const SizeFigure& figure);
