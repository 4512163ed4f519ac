#pragma once

#include <cstdint>

// The texts that follow the language option, in the order of the text table.
enum class InterfaceText : int {
  ExitButton,
  DetermineButton,
  HeaderName,
  HeaderFormat,
  HeaderDrive,
  HeaderTotal,
  HeaderUsed,
  HeaderFree,
  StatusWorking,
  StatusDone,
  OptionEnglish,
  OptionFloppies,
  OptionUncNames,
  OptionCustomWidths,
  SettingsNotReadOrStored,
  SettingsNotStored,
};

// The English text when `english` is 1, the German one for any other value.
// Texts are Windows-1252 bytes with static lifetime.
const char* LookupText(InterfaceText key, std::int32_t english);
