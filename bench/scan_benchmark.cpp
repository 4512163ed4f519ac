// The scan's own cost with fake drive queries, and size figures per second.
#include <benchmark/benchmark.h>

#include "fakes/fake_drive_queries.h"
#include "fakes/fake_scan_host.h"
#include "survey/drive_scan.h"

namespace {

FakeDriveQueries DrivesOf(int count) {
  FakeDriveQueries drives;
  for (int i = 0; i < count; ++i) {
    // Sizes differ by drive: i = 0 gives 100000 clusters with 33333 free, and i = 23, the last at
    // the largest argument, gives 122471 under the letter Z.
    const auto clusters = static_cast<std::uint32_t>(100000 + i * 977);
    drives.drives[static_cast<char>('C' + i)] = {
        kDriveFixed, ClusterCounts{8, 512, clusters / 3, clusters}, "DRIVE", "NTFS"};
  }
  return drives;
}

void ScanOfDrives(benchmark::State& state) {
  FakeDriveQueries drives = DrivesOf(static_cast<int>(state.range(0)));
  FakeScanHost host;
  AppSettings settings;
  UsageTotals totals;
  for (auto _ : state) {
    RunDriveScan(drives, host, settings, totals);
    // Both fakes are reused by every iteration, so what they recorded is dropped before the next
    // one; this clearing is timed too.
    drives.queries.clear();
    host.log.clear();
    benchmark::DoNotOptimize(totals);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ScanOfDrives)->Arg(1)->Arg(8)->Arg(24);

void SizeFigures(benchmark::State& state) {
  std::uint32_t clusters = 1;
  for (auto _ : state) {
    const DriveFigures figures = ComputeDriveFigures({8, 512, clusters / 2, clusters});
    benchmark::DoNotOptimize(FigureText(figures.total));
    // Unsigned arithmetic wraps modulo 2^32, so the sizes vary over the whole range: 1 is followed
    // by 1015568748.
    clusters = clusters * 1664525u + 1013904223u;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SizeFigures);

}  // namespace

BENCHMARK_MAIN();
