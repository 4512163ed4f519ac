#pragma once

#include <array>
#include <cstdint>

#include "res/dialog_layout.h"
#include "settings/app_settings.h"
#include "texts/interface_text.h"
#include "ui/dialog_units.h"

// The Config dialog's four boxes, in the order of their places and labels.
enum class OptionBox { UncNames, Floppies, English, CustomWidths };
inline constexpr int kOptionBoxCount = 4;

inline constexpr DialogUnitsRect kOptionBoxPlaces[kOptionBoxCount] = {{CONFIG_UNC_NAMES_BOX},
                                                                      {CONFIG_FLOPPIES_BOX},
                                                                      {CONFIG_ENGLISH_BOX},
                                                                      {CONFIG_CUSTOM_WIDTHS_BOX}};

inline constexpr InterfaceText kOptionBoxLabels[kOptionBoxCount] = {
    InterfaceText::OptionUncNames, InterfaceText::OptionFloppies, InterfaceText::OptionEnglish,
    InterfaceText::OptionCustomWidths};

inline constexpr DialogUnitsRect kConfigDialogSize = {0, 0, CONFIG_DIALOG_SIZE};
inline constexpr DialogUnitsRect kConfigOkButton = {CONFIG_OK_BUTTON};
inline constexpr DialogUnitsRect kConfigCancelButton = {CONFIG_CANCEL_BUTTON};

// The boxes' states (1: ticked), in the order of OptionBox, as both options
// dialogs show them.
using OptionBoxStates = std::array<std::int32_t, kOptionBoxCount>;

constexpr std::int32_t& StateOf(OptionBoxStates& states, OptionBox box) {
  return states[static_cast<int>(box)];
}

// The English box is ticked for English; unticked it means German.
constexpr Language LanguageOfEnglishBox(std::int32_t state) {
  return state == 1 ? Language::English : Language::German;
}

constexpr OptionBoxStates BoxStatesOf(const StoredOptions& options) {
  OptionBoxStates states{};
  StateOf(states, OptionBox::UncNames) = options.uncNames;
  StateOf(states, OptionBox::Floppies) = options.floppies;
  StateOf(states, OptionBox::English) = options.language == Language::English ? 1 : 0;
  StateOf(states, OptionBox::CustomWidths) = options.customWidths;
  return states;
}

constexpr StoredOptions OptionsOfBoxStates(OptionBoxStates states) {
  StoredOptions options;
  options.uncNames = StateOf(states, OptionBox::UncNames);
  options.floppies = StateOf(states, OptionBox::Floppies);
  options.language = LanguageOfEnglishBox(StateOf(states, OptionBox::English));
  options.customWidths = StateOf(states, OptionBox::CustomWidths);
  return options;
}

// The boxes read in the language of the English box's state: on opening,
// with the state stored, and whenever the box is clicked. A view is any
// Config dialog with `SetOptionLabel(OptionBox, const char*)`; a template,
// so that the small Win32 program calls its dialog directly.
template <typename ConfigView>
void LabelOptionBoxes(ConfigView& view, Language language) {
  for (int box = 0; box < kOptionBoxCount; ++box) {
    view.SetOptionLabel(static_cast<OptionBox>(box), LookupText(kOptionBoxLabels[box], language));
  }
}
