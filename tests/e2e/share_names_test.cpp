#include "program_test.h"

namespace {

// Network drives H:, I: and J: on shares of the server "archiv", connected
// as Windows maps them, so that the system reports their share names; each
// drive is there while its folder C:\volarik\unc\FOLDER is.
struct Share {
  char letter;
  const char* folder;
  std::string name;
};

const std::vector<Share> kShares = {
    {'H', "short", "daten"},
    {'I', "long",
     "Gemeinsame-Projektablage-der-Abteilung-Entwicklung-und-Forschung-Standort-Nord-Archiv"},
    {'J', "cyrillic", "\xD0\x9E\xD0\xB1\xD1\x89\xD0\xB8\xD0\xB5"},  // Общие
};
constexpr const char* kShareFolders = "C:\\volarik\\unc";
// Every listed drive while the shares are there, in letter order.
constexpr const char* kLettersWithShares = "CDFGHIJN";

class ShareNames : public ProgramTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ::CreateDirectoryA(kShareFolders, nullptr);
    for (const Share& share : kShares) ::CreateDirectoryA(FolderOf(share).c_str(), nullptr);
  }
  void TearDown() override {
    for (const Share& share : kShares) ::RemoveDirectoryA(FolderOf(share).c_str());
    ProgramTest::TearDown();
  }
  static std::string FolderOf(const Share& share) {
    return std::string(kShareFolders) + "\\" + share.folder;
  }
};

// A drive without a label is named by its share, whatever the name's length
// or script; with UNC names on, its drive column is the share's UNC root. The
// network drives count in the sums either way, the unconnected N: as well.
TEST_P(ShareNames, EveryShareNameWholeAndEveryNetworkDriveInTheSums) {
  SKIP_UNLESS_DRIVES_OF_FIXED_SIZES();
  const bool uncNames = GetParam();
  settings_key::SetString("netznamen", uncNames ? kEin : kAus);
  Volarik program;
  ASSERT_TRUE(program.Started());
  std::vector<std::vector<std::string>> expected = ExpectedRows(kLettersWithShares);
  for (const Share& share : kShares) {
    auto& row = expected[std::string(kLettersWithShares).find(share.letter)];
    EXPECT_EQ(row[0], "") << share.letter << ": has a label of its own";
    row[0] = share.name;
    if (uncNames) row[2] = "\\\\archiv\\" + share.name + "\\";
  }
  EXPECT_EQ(program.Rows(), expected);
  EXPECT_EQ(program.Pictures(), (std::vector<int>{1, 1, 2, 1, 3, 3, 3, 3, 7}));
}

INSTANTIATE_TEST_SUITE_P(Unc, ShareNames, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "UncNamesOn" : "UncNamesOff";
                         });

}  // namespace
