#pragma once

#include <string>

#include "settings/app_settings.h"
#include "survey/drive_queries.h"
#include "survey/scan_host.h"
#include "survey/usage_totals.h"

// Rebuilds the host's drive table: one row per drive the queries list, in
// their order (letter order where drives have letters), then the sum row;
// a drive whose space is that of another one listed is left out, so that
// the rows and sums count it once;
// stores the sums in `totals` and has the window repainted. Floppies (A and
// B) are asked only with floppies on. All drives are
// asked before the first row is made, so a drive that does not answer costs
// the scan no more than the drive queries' deadline.
void RunDriveScan(DriveQueries& drives, ScanHost& host, const AppSettings& settings,
                  UsageTotals& totals);

// The share name of a UNC root text: "\\server\share\" gives "share".
std::string CutShareName(const std::string& uncRoot);
