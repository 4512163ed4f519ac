// One scan of N fake drives, for counting its instructions under callgrind:
//   scan_instructions N
#include <cstdlib>

#include "fakes/fake_drive_queries.h"
#include "fakes/fake_scan_host.h"
#include "survey/drive_scan.h"

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 0;
  FakeDriveQueries drives;
  for (int i = 0; i < count && i < 24; ++i) {
    drives.drives[static_cast<char>('C' + i)] = {kDriveFixed, ClusterCounts{8, 512, 1000, 4000},
                                                 "DRIVE", "NTFS"};
  }
  FakeScanHost host;
  AppSettings settings;
  UsageTotals totals;
  RunDriveScan(drives, host, settings, totals);
  return totals.totalMB >= 0 ? 0 : 1;
}
