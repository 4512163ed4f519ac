#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation.h"

// Each case starts from an empty settings key and leaves none behind.
class ProgramTest : public testing::Test {
 protected:
  void SetUp() override { settings_key::Clear(); }
  void TearDown() override { settings_key::Clear(); }
};

inline const std::string kEin("ein\0\0\0\0\0\0\0\0", 11);
inline const std::string kAus("aus\0\0\0\0\0\0\0\0", 11);
inline const std::string kEnglisch("englisch\0\0\0", 11);
inline const std::string kDeutsch("deutsch\0\0\0\0", 11);

enum ControlId {
  kExit = 1,
  kCancel = 2,
  kConfig = 3,
  kInfo = 16,
  kScan = 1000,
  kStatus = 1003,
  kDriveList = 1007,
  kUncBox = 1008,
  kEnglishBox = 1009,
  kFloppiesBox = 1010,
  kCustomWidthsBox = 1011,
};

// The drive table's expected rows for the counts and volume data that the
// system gives now, by the table's documented arithmetic.
std::vector<std::vector<std::string>> ExpectedRows(const std::string& letters);

struct TableAndDrives {
  std::vector<std::vector<std::string>> shown;
  std::vector<std::vector<std::string>> expected;
};

// The table of a scan, with the rows expected of the drives.
TableAndDrives ScanTable(const Volarik& program, const std::string& letters);

// The session gave the listed drives fixed sizes that only the cases write
// to (it needs root): only then do their figures stand still to be compared.
bool DrivesOfFixedSizes();
#define SKIP_UNLESS_DRIVES_OF_FIXED_SIZES() \
  if (!DrivesOfFixedSizes()) GTEST_SKIP() << "the drives of fixed sizes need root"

// The letters of the test prefix's drives that the table lists.
inline constexpr const char* kListedLetters = "CDFGN";
