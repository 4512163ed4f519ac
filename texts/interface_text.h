#pragma once

#include <string>

#include "texts/language.h"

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
  // The native window's helper that asks the mounts is missing.
  AskerNotStarted,
  // The box of a drive that gives no volume information.
  DriveError,
  Count,
};

// Texts are Windows-1252 bytes with static lifetime.
const char* LookupText(InterfaceText key, Language language);

// The sentences that count file systems the table leaves out, said beside
// the native window's status and under the report: a table of their own,
// which the Windows window, with no such sentence, does not carry.
enum class CountedText : int { LeftOutOfWindow, Unreadable, Count };

// The sentence for `count`, in its singular or plural form.
std::string CountSentence(CountedText key, int count, Language language);
