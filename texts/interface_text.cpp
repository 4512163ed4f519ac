/*
 * Finds interface texts by key and language in constant tables, whose rows follow the key enums
 * and whose columns follow the language enum. LookupText returns the table's own pointer, while
 * CountSentence picks a singular or plural row and builds a new string with the number in it.
 * Compile-time checks tie the row counts to the enums and refuse null entries, as the lookups
 * themselves check nothing.
 */
#include "texts/interface_text.h"

#include <array>

namespace {

using TextRow = std::array<const char*, kLanguageCount>;

// One row a text, one column a language. Windows-1252: "\xFC" is the u with
// diaeresis of "für".
constexpr TextRow kTexts[] = {
    {"Ende", "Exit"},
    {"Ermitteln", "New"},
    {"Name", "Name"},
    {"Format", "Format"},
    {"LW", "Dr"},
    {"insg.", "total"},
    {"belegt", "used"},
    {"frei", "free"},
    {"in Arbeit", "working"},
    {"ok", "ok"},
    {"Englisch", "english"},
    {"Check auch f\xFCr Floppies", "check for floppies"},
    {"UNC Namen f\xFCr Netzlaufwerke", "UNC names for network drives"},
    {"Benutzerdefinierte Spaltenbreite", "userdefined column width"},
    {"Die Einstellungen konnten nicht gelesen oder gespeichert werden:",
     "The settings could not be read or stored:"},
    {"Die Einstellungen konnten nicht gespeichert werden:", "The settings could not be stored:"},
    {"Das Programm, das die Laufwerke abfragt, startet nicht:",
     "The program that asks the drives does not start:"},
    {"ERROR", "ERROR"},
};

// A key without a row, or a row without a key, stops the build here. The order is not checked: two
// swapped rows compile and show each other's text.
static_assert(std::size(kTexts) == static_cast<std::size_t>(InterfaceText::Count));

struct CountedForms {
  TextRow one;
  TextRow many;  // "#" stands for the count in both
};

constexpr CountedForms kCountedTexts[] = {
    {{"# weiteres Dateisystem nicht gezeigt", "# more file system not listed"},
     {"# weitere Dateisysteme nicht gezeigt", "# more file systems not listed"}},
    {{"(# Dateisystem nicht lesbar, nicht gezeigt)", "(# file system not readable, not listed)"},
     {"(# Dateisysteme nicht lesbar, nicht gezeigt)", "(# file systems not readable, not listed)"}},
};

static_assert(std::size(kCountedTexts) == static_cast<std::size_t>(CountedText::Count));

// A language added to the table's rows, but not to one of them, leaves a
// null there: it does not compile.
constexpr bool Whole(const TextRow& row) {
  for (const char* text : row) {
    if (text == nullptr) return false;
  }
  return true;
}
static_assert([] {
  for (const TextRow& row : kTexts) {
    if (!Whole(row)) return false;
  }
  for (const CountedForms& forms : kCountedTexts) {
    if (!Whole(forms.one) || !Whole(forms.many)) return false;
  }
  return true;
}());

}  // namespace

// The key must name a row, so not Count, which lies one past the last.
const char* LookupText(InterfaceText key, Language language) {
  return kTexts[static_cast<int>(key)][static_cast<int>(language)];
}

std::string CountSentence(CountedText key, int count, Language language) {
  const CountedForms& forms = kCountedTexts[static_cast<int>(key)];
  // Only 1 takes the singular; 0 reads as a plural, "0 more file systems not listed".
  std::string text = (count == 1 ? forms.one : forms.many)[static_cast<int>(language)];
  // Only the first mark is replaced, wherever it stands: 3 unreadable ones give "(3 file systems
  // not readable, not listed)".
  if (const std::size_t mark = text.find('#'); mark != std::string::npos) {
    text.replace(mark, 1, std::to_string(count));
  }
  return text;
}
