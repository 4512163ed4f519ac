/*
 * Checks how the texts in the settings key steer the program at its start: which stored language
 * gives English labels, which spelling turns custom column widths on, and how settings in the
 * 32-bit registry view work beside the shared key. The tests write the settings before
 * constructing a Volarik, then compare window texts, column widths and stored bytes.
 */
#include "program_test.h"

namespace {

using testing::ElementsAre;

// stored is a std::string so that the zero padding of kEnglisch and kDeutsch, 11 bytes each in
// all, stays part of it; english tells which label set to expect.
struct LanguageCase {
  const char* name;
  std::string stored;
  bool english;
};

class Languages : public ProgramTest, public testing::WithParamInterface<LanguageCase> {};

TEST_P(Languages, FollowTheStoredLanguageOnlyWhenItReadsExactlyEnglisch) {
  settings_key::SetString("sprache", GetParam().stored);
  Volarik program;
  ASSERT_TRUE(program.Started());
  if (GetParam().english) {
    EXPECT_EQ(WindowText(program.Item(kExit)), "Exit");
    EXPECT_EQ(WindowText(program.Item(kScan)), "New");
    EXPECT_THAT(program.Headers(), ElementsAre("Name", "Format", "Dr", "total", "used", "free"));
  } else {
    EXPECT_EQ(WindowText(program.Item(kExit)), "Ende");
    EXPECT_EQ(WindowText(program.Item(kScan)), "Ermitteln");
    EXPECT_THAT(program.Headers(), ElementsAre("Name", "Format", "LW", "insg.", "belegt", "frei"));
  }
  // Expected alike in both languages, so these checks stand outside the branch.
  EXPECT_EQ(WindowText(program.Item(kInfo)), "Info");
  EXPECT_EQ(WindowText(program.Item(kConfig)), "Config");
  EXPECT_EQ(WindowText(program.Main()), "Volarik 1.1b");
  EXPECT_EQ(WindowText(program.Item(kStatus)), "ok");
}

INSTANTIATE_TEST_SUITE_P(Stored, Languages,
                         testing::Values(LanguageCase{"Englisch11Bytes", kEnglisch, true},
                                         LanguageCase{"EnglischWithoutPadding", "englisch", true},
                                         LanguageCase{"Deutsch", kDeutsch, false},
                                         LanguageCase{"CapitalEnglisch", "Englisch", false},
                                         LanguageCase{"EnglishInEnglish", "english", false},
                                         LanguageCase{"Capitals", "ENGLISCH", false}),
                         [](const testing::TestParamInfo<LanguageCase>& info) {
                           return info.param.name;
                         });

class OnTexts : public ProgramTest {};

TEST_F(OnTexts, CountOnlyInLowerCase) {
  settings_key::SetDword("spalte0", 150);
  // Upper case does not count as on, so the stored 150 is ignored and column 0 keeps its default
  // of 90.
  settings_key::SetString("spaltenbreite", "EIN");
  {
    Volarik program;
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.ColumnWidth(0), 90);
  }
  // The length 4 keeps the zero byte, at which the literal alone would end. One zero must be
  // enough, without the padding to 11 bytes that kEin has.
  settings_key::SetString("spaltenbreite", std::string("ein\0", 4));
  Volarik program;
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(program.ColumnWidth(0), 150);
}

class RegistryViews : public ProgramTest {};

// Both builds keep one key, in the 64-bit view. The settings an earlier
// 32-bit version left in the 32-bit view hold at every start until the
// program stores its own, and what it stores lands in the shared key only.
TEST_F(RegistryViews, TheEarlier32BitKeyHoldsAtEveryStartAndOnlyTheSharedKeyIsWritten) {
  // No two widths are alike, so a column that took another's value would show.
  const std::vector<int> widths = {120, 61, 42, 70, 71, 72};
  settings_key::SetStringIn32BitView("sprache", kEnglisch);
  settings_key::SetStringIn32BitView("floppies", kEin);
  settings_key::SetStringIn32BitView("spaltenbreite", kEin);
  for (int column = 0; column < 6; ++column) {
    settings_key::SetDwordIn32BitView(("spalte" + std::to_string(column)).c_str(),
                                      static_cast<std::uint32_t>(widths[column]));
  }
  // From the second start on the program has already exited once, so the language and floppies
  // options must still hold after it has stored its widths.
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    Volarik program;
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(WindowText(program.Item(kExit)), "Exit");
    const std::vector<std::vector<std::string>> rows = program.Rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front()[2], "A:");
    std::vector<int> shown;
    for (int column = 0; column < 6; ++column) shown.push_back(program.ColumnWidth(column));
    EXPECT_EQ(shown, widths);
    program.PostClick(kExit);
    ASSERT_TRUE(program.WaitForExit());
  }
  // The widths the program stored, in the shared key; the options it never
  // stored, still only in the earlier key.
  EXPECT_EQ(settings_key::Read("spalte0").bytes, std::string("\x78\0\0\0", 4));
  EXPECT_FALSE(settings_key::Read("sprache").exists);
  // A DWORD is stored low byte first: 61 is 0x3d followed by three zero bytes, as 120 above is
  // 0x78.
  EXPECT_EQ(settings_key::Read("spalte1", HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY).bytes,
            std::string("\x3d\0\0\0", 4));
  EXPECT_EQ(settings_key::Read("sprache", HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY).bytes, kEnglisch);
}

}  // namespace
