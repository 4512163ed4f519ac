#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/about_box.h"
#include "ui/config_dialog.h"
#include "ui/dialog_units.h"
#include "ui/main_window_layout.h"

namespace {

using testing::ElementsAre;

struct BaseUnitsCase {
  int widthOfTheLetters;
  int height;
  DialogBaseUnits expected;
};

// The average is rounded half up: 312 / 52 = 6, 297 / 52 = 5.7 → 6,
// 468 / 52 = 9.
TEST(BaseUnitsOfFont, AverageTheLettersAsTheSystemDoes) {
  const BaseUnitsCase cases[] = {
      {312, 13, {6, 13}},
      {297, 12, {6, 12}},
      {468, 20, {9, 20}},
      {0, 0, {0, 0}},
  };
  for (const BaseUnitsCase& c : cases) {
    EXPECT_EQ(BaseUnitsOfFont(c.widthOfTheLetters, c.height), c.expected) << c.widthOfTheLetters;
  }
}

// The usage bar's frame and the drive list at the metrics of the Wine
// screenshots (6 × 12) and at 144 DPI (9 × 20): the pixels MapDialogRect gives.
TEST(DialogUnitsToPixels, MapsEachEdgeRoundedAsMapDialogRectDoes) {
  EXPECT_EQ(DialogUnitsToPixels(kUsageFramePlace, {6, 12}), (PixelRect{345, 11, 362, 117}));
  EXPECT_EQ(DialogUnitsToPixels(kUsageFramePlace, {9, 20}), (PixelRect{518, 18, 542, 195}));
  EXPECT_EQ(DialogUnitsToPixels(kDriveListPlace, {6, 12}), (PixelRect{11, 11, 344, 117}));
  EXPECT_EQ(DialogUnitsToPixels(kMainWindowSize, {6, 12}), (PixelRect{0, 0, 372, 155}));
}

class FakeOptionsDialog {
 public:
  std::vector<std::string> labels;
  void SetOptionLabel(OptionBox box, const char* text) {
    labels.push_back(std::to_string(static_cast<int>(box)) + " " + text);
  }
};

TEST(LabelOptionBoxes, LabelsAllFourInTheChosenLanguage) {
  FakeOptionsDialog dialog;
  LabelOptionBoxes(dialog, Language::English);
  EXPECT_THAT(dialog.labels, ElementsAre("0 UNC names for network drives", "1 check for floppies",
                                         "2 english", "3 userdefined column width"));
  dialog.labels.clear();
  LabelOptionBoxes(dialog, Language::German);
  EXPECT_THAT(dialog.labels,
              ElementsAre("0 UNC Namen f\xFCr Netzlaufwerke", "1 Check auch f\xFCr Floppies",
                          "2 Englisch", "3 Benutzerdefinierte Spaltenbreite"));
}

// Both Config dialogs show the options in the boxes' order, the language as
// the English box, and read them back the same way.
TEST(OptionBoxStates, ShowEachOptionInItsBoxAndReadItBack) {
  const StoredOptions options{Language::English, 0, 1, 1};
  const OptionBoxStates states = BoxStatesOf(options);
  EXPECT_THAT(states, ElementsAre(1, 0, 1, 1));  // UNC names, floppies, English, widths
  EXPECT_EQ(OptionsOfBoxStates(states), options);
  EXPECT_EQ(BoxStatesOf(StoredOptions{}), (OptionBoxStates{0, 0, 0, 0}));
}

// A box state other than 1 (a third state, a value the dialog did not set)
// is German, as an unticked box.
TEST(OptionBoxStates, AnyEnglishBoxStateButOneIsGerman) {
  EXPECT_EQ(LanguageOfEnglishBox(1), Language::English);
  for (const std::int32_t state : {0, 2, -1, 256}) {
    EXPECT_EQ(LanguageOfEnglishBox(state), Language::German) << state;
  }
}

// Shown through Latin-1 by the Qt window: no byte where it and Windows-1252
// differ.
TEST(AboutBoxTexts, HoldNoByteWhereWindows1252AndLatin1Differ) {
  for (const AboutBoxText& item : kAboutBoxTexts) {
    for (const char* c = item.text; *c != 0; ++c) {
      const auto byte = static_cast<unsigned char>(*c);
      EXPECT_FALSE(byte >= 0x80 && byte <= 0x9F) << item.text;
    }
  }
}

}  // namespace
