/*
 * Keeps the German and English wording side by side in one table and picks a text by its
 * enumerator's number, so a text added to the enumeration needs its pair at the same place in the
 * table.
 */
#include "settings/interface_text.h"

namespace {

struct TextPair {
  const char* german;
  const char* english;
};

// Windows-1252: "\xFC" is the u with diaeresis of "für".
constexpr TextPair kTexts[] = {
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
};

// Holds the count together, 16 pairs for a last enumerator of 15; two pairs in swapped order would
// still pass.
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) ==
              static_cast<int>(InterfaceText::SettingsNotStored) + 1);

}  // namespace

const char* LookupText(InterfaceText key, std::int32_t english) {
  const TextPair& texts = kTexts[static_cast<int>(key)];
  return english == 1 ? texts.english : texts.german;
}
