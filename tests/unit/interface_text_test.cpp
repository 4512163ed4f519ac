/*
 * Checks the texts of the interface in German and English: each key's wording, the sentences that
 * carry a count, and the bytes used for umlauts. The wording is compared with a table written out
 * here, so a changed text must be changed in both places. The byte checks matter because the texts
 * are held in a single-byte encoding, not in UTF-8.
 */
#include "texts/interface_text.h"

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
    EXPECT_STREQ(LookupText(row.key, Language::German), row.german);
    EXPECT_STREQ(LookupText(row.key, Language::English), row.english);
  }
}

// The ü follows the twelve characters of "Check auch f" and so sits at index 12. In UTF-8 it would
// take two bytes and the length would be 24, not 23.
TEST(LookupText, WritesTheUmlautAsTheSingleByteFC) {
  const std::string floppies = LookupText(InterfaceText::OptionFloppies, Language::German);
  ASSERT_EQ(floppies.size(), 23u);
  EXPECT_EQ(static_cast<unsigned char>(floppies[12]), 0xFC);
  EXPECT_EQ(floppies.substr(11, 4), "f\xFCr ");
}

// Only the count 1 takes the singular.
TEST(CountSentence, TakesTheFormForTheCountAndShowsIt) {
  EXPECT_EQ(CountSentence(CountedText::Unreadable, 1, Language::German),
            "(1 Dateisystem nicht lesbar, nicht gezeigt)");
  EXPECT_EQ(CountSentence(CountedText::Unreadable, 976, Language::German),
            "(976 Dateisysteme nicht lesbar, nicht gezeigt)");
  EXPECT_EQ(CountSentence(CountedText::Unreadable, 1, Language::English),
            "(1 file system not readable, not listed)");
  EXPECT_EQ(CountSentence(CountedText::LeftOutOfWindow, 2, Language::English),
            "2 more file systems not listed");
}

// Windows that take Latin-1 show every text as Windows-1252 does: no text
// holds a byte of 0x80 to 0x9F, the one range where the two differ.
TEST(LookupText, HoldsNoByteWhereWindows1252AndLatin1Differ) {
  // Count stands after the last key, so a new text is covered without a change here, as long as
  // the keys run from 0 without gaps.
  for (int key = 0; key < static_cast<int>(InterfaceText::Count); ++key) {
    for (int language = 0; language < kLanguageCount; ++language) {
      for (const char* c =
               LookupText(static_cast<InterfaceText>(key), static_cast<Language>(language));
           *c != 0; ++c) {
        // Where char is signed, 0xFC would be negative and the comparison with 0x80 could never
        // hold.
        const auto byte = static_cast<unsigned char>(*c);
        EXPECT_FALSE(byte >= 0x80 && byte <= 0x9F) << key << " " << language;
      }
    }
  }
}

}  // namespace
