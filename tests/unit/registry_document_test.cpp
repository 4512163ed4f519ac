/*
 * Checks that setting values in the text of a registry file leaves the rest of that text byte for
 * byte as it was. The bytes go through ParseDocument and WithValues, and the whole result is
 * compared, so a changed indent, line end or final newline fails a case. The table covers REGEDIT4
 * text and REGEDIT5 text in UTF-16LE. A last test parses a rewritten text again and reads our
 * section back with ValuesOfSection.
 */
#include "settings/registry_document.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kOurs = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Merrow Software\\Volarik";
const std::string kOurHeader = "[" + kOurs + "]";
// Type 4 is a DWORD with its lowest byte first, so these four bytes come out as dword:0000005b.
const StoredValue kWidth{4, {0x5b, 0, 0, 0}};
// Type 1 is a string. Seven letters and four NULs make eleven bytes, and the padding has to
// survive, which is why the expected line is hex(1) and not quoted text.
const StoredValue kLanguage{1, {'d', 'e', 'u', 't', 's', 'c', 'h', 0, 0, 0, 0}};

// A REGEDIT5 file's bytes: its byte order mark, then the text as UTF-16LE.
std::string Utf16(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  // Holds for ASCII alone, where the high byte of each code unit is zero: "a" becomes FF FE 61 00.
  for (const char c : ascii) bytes += {c, '\0'};
  return bytes;
}

struct RewriteCase {
  const char* name;
  std::string before;
  std::string after;
};

// "spalte0" set to 0x5b and "sprache" to "deutsch": every other byte stays.
class Rewrite : public testing::TestWithParam<RewriteCase> {};

TEST_P(Rewrite, ChangesOnlyOurValuesAndWritesThemInTheFilesLineEnds) {
  const RewriteCase& c = GetParam();
  // A value the section already has is replaced where it stands. A missing one is added at the
  // section's end, "spalte0" before "sprache" when both are new.
  EXPECT_EQ(
      WithValues(ParseDocument(c.before), kOurs, {{"spalte0", kWidth}, {"sprache", kLanguage}}),
      c.after);
}

const std::string kOther = "[HKEY_CURRENT_USER\\Software\\Other]";
// One byte for each character, as REGEDIT4 has it. The REGEDIT5 cases spell out their own line,
// since there the same eleven characters take 22 bytes.
const std::string kLanguageLine = "\"sprache\"=hex(1):64,65,75,74,73,63,68,00,00,00,00";

// In "mixed" the added lines end in LF although our header ends in CRLF, so the line end is not
// copied from the line before. "regedit5 cut" gives lengths because its literals hold NULs that
// would end a C string: the lone byte 93 becomes the unit 93 00. Its substr(2) drops the byte
// order mark that Utf16 puts first, as one stands at the start already. A text that had no final
// line end gets none after the rewrite either.
INSTANTIATE_TEST_SUITE_P(
    Files, Rewrite,
    testing::Values(
        // Another program's continued value keeps its lines and indents.
        RewriteCase{"continued",
                    "REGEDIT4\n\n" + kOther + "\n\"blob\"=hex:01,02,03,\\\n  04,05\n\n" +
                        kOurHeader + "\n\"spalte0\"=dword:0000005a\n",
                    "REGEDIT4\n\n" + kOther + "\n\"blob\"=hex:01,02,03,\\\n  04,05\n\n" +
                        kOurHeader + "\n\"spalte0\"=dword:0000005b\n" + kLanguageLine + "\n"},
        // Our own continued value becomes one line.
        RewriteCase{
            "our continued",
            "REGEDIT4\n\n" + kOurHeader + "\n\"sprache\"=hex(1):65,6e,\\\n  67\n\"x\"=dword:1\n",
            "REGEDIT4\n\n" + kOurHeader + "\n" + kLanguageLine +
                "\n\"x\"=dword:1\n\"spalte0\"=dword:0000005b\n"},
        RewriteCase{"crlf",
                    "REGEDIT4\r\n\r\n" + kOther + "\r\n\"a\"=dword:00000001\r\n\r\n" + kOurHeader +
                        "\r\n\"spalte0\"=dword:0000005a\r\n",
                    "REGEDIT4\r\n\r\n" + kOther + "\r\n\"a\"=dword:00000001\r\n\r\n" + kOurHeader +
                        "\r\n\"spalte0\"=dword:0000005b\r\n" + kLanguageLine + "\r\n"},
        // Line ends of both kinds: each kept line keeps its own.
        RewriteCase{"mixed", "REGEDIT4\n" + kOther + "\r\n\"a\"=\"b\"\n\n" + kOurHeader + "\r\n",
                    "REGEDIT4\n" + kOther + "\r\n\"a\"=\"b\"\n\n" + kOurHeader + "\r\n" +
                        "\"spalte0\"=dword:0000005b\n" + kLanguageLine + "\n"},
        // Without a final line end: the last line is ours, then another's.
        RewriteCase{"no final newline, ours last",
                    "REGEDIT4\n\n" + kOurHeader + "\n\"spalte0\"=dword:0000005a",
                    "REGEDIT4\n\n" + kOurHeader + "\n\"spalte0\"=dword:0000005b\n" + kLanguageLine},
        RewriteCase{"no final newline, another's last",
                    "REGEDIT4\r\n\r\n" + kOther + "\r\n\"a\"=hex:01,\\\r\n  02",
                    "REGEDIT4\r\n\r\n" + kOther + "\r\n\"a\"=hex:01,\\\r\n  02\r\n\r\n" +
                        kOurHeader + "\r\n\"spalte0\"=dword:0000005b\r\n" + kLanguageLine},
        RewriteCase{
            "empty", "",
            "REGEDIT4\n\n" + kOurHeader + "\n\"spalte0\"=dword:0000005b\n" + kLanguageLine + "\n"},
        // REGEDIT5 alike, in UTF-16LE: string data as UTF-16LE too.
        RewriteCase{"regedit5",
                    Utf16("Windows Registry Editor Version 5.00\r\n\r\n" + kOther +
                          "\r\n\"blob\"=hex:01,\\\r\n  02\r\n\r\n" + kOurHeader +
                          "\r\n\"spalte0\"=dword:0000005a"),
                    Utf16("Windows Registry Editor Version 5.00\r\n\r\n" + kOther +
                          "\r\n\"blob\"=hex:01,\\\r\n  02\r\n\r\n" + kOurHeader +
                          "\r\n\"spalte0\"=dword:0000005b\r\n\"sprache\"=hex(1):"
                          "64,00,65,00,75,00,74,00,73,00,63,00,68,00,00,00,00,00,00,00,00,00")},
        // A half code unit at the end is made whole before the new lines.
        RewriteCase{"regedit5 cut",
                    std::string("\xFF\xFE"
                                "a\0\x93",
                                5),
                    std::string("\xFF\xFE"
                                "a\0\x93\0",
                                6) +
                        Utf16("\r\n\r\n" + kOurHeader +
                              "\r\n\"spalte0\"=dword:0000005b\r\n\"sprache\"=hex(1):"
                              "64,00,65,00,75,00,74,00,73,00,63,00,68,00,00,00,00,00,00,00,00,00")
                            .substr(2)},
        RewriteCase{"regedit5 lf",
                    Utf16("Windows Registry Editor Version 5.00\n\n" + kOurHeader + "\n"),
                    Utf16("Windows Registry Editor Version 5.00\n\n" + kOurHeader +
                          "\n\"spalte0\"=dword:0000005b\n\"sprache\"=hex(1):"
                          "64,00,65,00,75,00,74,00,73,00,63,00,68,00,00,00,00,00,00,00,00,00\n")}),
    [](const testing::TestParamInfo<RewriteCase>& info) {
      // GoogleTest takes only letters, digits and underscores in a parameter's name, and each name
      // must be unique. "our continued" becomes "our_continued".
      std::string name = info.param.name;
      for (char& c : name) c = (c == ' ' || c == ',' || c == '\'') ? '_' : c;
      return name;
    });

// A document read back after a rewrite holds what was written.
TEST(RegistryDocument, ReadsItsOwnRewriteInEveryShape) {
  // Neither text ends in a line end, so the new line has to be set apart from the last one before
  // it can be read back.
  for (const std::string& before :
       {std::string("REGEDIT4\r\n\r\n" + kOurHeader + "\r\n\"spalte0\"=dword:1"),
        Utf16("Windows Registry Editor Version 5.00\n\n" + kOurHeader)}) {
    const std::string after = WithValues(ParseDocument(before), kOurs, {{"sprache", kLanguage}});
    bool found = false;
    // Starts out false, so the assertion below shows that the section was really found.
    const auto values = ValuesOfSection(ParseDocument(after), kOurs, found);
    ASSERT_TRUE(found);
    // Asserted rather than expected, because at() throws for a missing name.
    ASSERT_EQ(values.count("sprache"), 1u);
    // The same eleven bytes are expected from both formats, so reading REGEDIT5 must turn its 22
    // bytes of UTF-16LE back.
    EXPECT_EQ(values.at("sprache").data, kLanguage.data);
  }
}

}  // namespace
