#pragma once

#include <cstdint>

#include "res/dialog_layout.h"
#include "settings/interface_text.h"
#include "ui/dialog_units.h"

// The options dialog's four boxes, in the order of their places and labels.
enum class OptionBox { UncNames, Floppies, English, CustomWidths };
inline constexpr int kOptionBoxCount = 4;

inline constexpr DialogUnitsRect kOptionBoxPlaces[kOptionBoxCount] = {{CONFIG_UNC_NAMES_BOX},
                                                                      {CONFIG_FLOPPIES_BOX},
                                                                      {CONFIG_ENGLISH_BOX},
                                                                      {CONFIG_CUSTOM_WIDTHS_BOX}};

inline constexpr InterfaceText kOptionBoxLabels[kOptionBoxCount] = {
    InterfaceText::OptionUncNames, InterfaceText::OptionFloppies, InterfaceText::OptionEnglish,
    InterfaceText::OptionCustomWidths};

inline constexpr DialogUnitsRect kOptionsDialogSize = {0, 0, CONFIG_DIALOG_SIZE};
inline constexpr DialogUnitsRect kOptionsOkButton = {CONFIG_OK_BUTTON};
inline constexpr DialogUnitsRect kOptionsCancelButton = {CONFIG_CANCEL_BUTTON};

// The boxes read in the language of the English box's state (1: English):
// on opening, with the state stored, and whenever the box is clicked. A view
// is any options dialog with `SetOptionLabel(OptionBox, const char*)`; a
// template, so that the small Win32 program calls its dialog directly.
template <typename OptionsDialogView>
void LabelOptionBoxes(OptionsDialogView& view, std::int32_t english) {
  for (int box = 0; box < kOptionBoxCount; ++box) {
    view.SetOptionLabel(static_cast<OptionBox>(box), LookupText(kOptionBoxLabels[box], english));
  }
}
