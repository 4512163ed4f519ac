#pragma once

#include <string_view>

#include "texts/language.h"

// The interface language a locale name asks for: German for a German
// locale ("de", "de_AT.UTF-8", "de_CH@euro"), English for any other, "C"
// and "POSIX" included.
Language LanguageOfLocale(std::string_view locale);

// The language of the user's messages locale where no language is stored:
// the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty; in a
// locale other than C and POSIX, GNU's LANGUAGE list goes first, as it does
// for the messages of other programs.
Language LanguageOfEnvironment();
