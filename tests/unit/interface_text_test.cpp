#include "settings/interface_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LookupText, GivesBothColumnsOfTheTable) {
  const struct {
    InterfaceText key;
    const char* german;
    const char* english;
  } table[] = {
      {InterfaceText::ExitButton, "Ende", "Exit"},
      {InterfaceText::DetermineButton, "Ermitteln", "New"},
      {InterfaceText::HeaderName, "Name", "Name"},
      {InterfaceText::HeaderFormat, "Format", "Format"},
      {InterfaceText::HeaderDrive, "LW", "Dr"},
      {InterfaceText::HeaderTotal, "insg.", "total"},
      {InterfaceText::HeaderUsed, "belegt", "used"},
      {InterfaceText::HeaderFree, "frei", "free"},
      {InterfaceText::StatusWorking, "in Arbeit", "working"},
      {InterfaceText::StatusDone, "ok", "ok"},
      {InterfaceText::OptionEnglish, "Englisch", "english"},
      {InterfaceText::OptionFloppies, "Check auch f\xFCr Floppies", "check for floppies"},
      {InterfaceText::OptionUncNames, "UNC Namen f\xFCr Netzlaufwerke",
       "UNC names for network drives"},
      {InterfaceText::OptionCustomWidths, "Benutzerdefinierte Spaltenbreite",
       "userdefined column width"},
  };
  for (const auto& row : table) {
    EXPECT_STREQ(LookupText(row.key, 0), row.german);
    EXPECT_STREQ(LookupText(row.key, 1), row.english);
  }
}

TEST(LookupText, WritesTheUmlautAsTheSingleByteFC) {
  const std::string floppies = LookupText(InterfaceText::OptionFloppies, 0);
  ASSERT_EQ(floppies.size(), 23u);
  EXPECT_EQ(static_cast<unsigned char>(floppies[12]), 0xFC);
  EXPECT_EQ(floppies.substr(11, 4), "f\xFCr ");
}

TEST(LookupText, AnyFlagButOnePicksGerman) {
  for (const std::int32_t flag : {0, 2, -1, 256}) {
    EXPECT_STREQ(LookupText(InterfaceText::ExitButton, flag), "Ende") << flag;
  }
}

}  // namespace
