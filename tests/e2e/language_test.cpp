#include "program_test.h"

namespace {

using testing::ElementsAre;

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
  settings_key::SetString("spaltenbreite", "EIN");
  {
    Volarik program;
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.ColumnWidth(0), 90);
  }
  settings_key::SetString("spaltenbreite", std::string("ein\0", 4));
  Volarik program;
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(program.ColumnWidth(0), 150);
}

class RegistryViews : public ProgramTest {};

// Both builds keep one key, in the 64-bit view: settings an earlier 32-bit
// version left in the 32-bit view are the starting point, and what the
// program stores lands in the shared key only.
TEST_F(RegistryViews, TheEarlier32BitKeyIsTheStartingPointAndTheSharedKeyIsWritten) {
  settings_key::SetStringIn32BitView("sprache", kEnglisch);
  Volarik program;
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(WindowText(program.Item(kExit)), "Exit");
  program.PostClick(kExit);
  ASSERT_TRUE(program.WaitForExit());
  EXPECT_TRUE(settings_key::Read("spalte0").exists);
  EXPECT_FALSE(settings_key::Read("spalte0", HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY).exists);
}

}  // namespace
