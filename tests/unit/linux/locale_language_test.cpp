/*
 * Checks which language a locale name gives, and which one the environment gives when its
 * variables compete. The first test passes names straight to LanguageOfLocale; the second sets the
 * process's variables through LocaleVariables, asks LanguageOfEnvironment while they are in place,
 * and has them restored after each case.
 */
#include "platform/linux/locale_language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The language code has to be exactly "de", ending at the string's end or at "_", "." or "@". So
// "deu" is not German, and neither is "dsb_DE", whose territory alone matches.
TEST(LanguageOfLocale, GermanForAGermanLocaleEnglishOtherwise) {
  const std::pair<const char*, Language> cases[] = {
      {"de", Language::German},      {"de_DE.UTF-8", Language::German},
      {"de_AT", Language::German},   {"de_CH@euro", Language::German},
      {"de.utf8", Language::German}, {"en_US.UTF-8", Language::English},
      {"en_GB", Language::English},  {"fr_FR.UTF-8", Language::English},
      {"C", Language::English},      {"C.UTF-8", Language::English},
      {"POSIX", Language::English},  {"", Language::English},
      {"deu", Language::English},    {"dsb_DE", Language::English},
  };
  for (const auto& [locale, language] : cases)
    EXPECT_EQ(LanguageOfLocale(locale), language) << locale;
}

// Sets the four variables for its life and puts back what they were.
class LocaleVariables {
 public:
  // A null pointer unsets the variable, while "" sets it to an empty value; the cases need both.
  LocaleVariables(const char* all, const char* messages, const char* lang, const char* language) {
    const char* values[] = {all, messages, lang, language};
    for (int i = 0; i < 4; ++i) {
      // Copied into a string before the variable is changed, because setenv or unsetenv may
      // invalidate the pointer from getenv.
      if (const char* before = std::getenv(kNames[i])) saved_[i] = before;
      if (values[i] == nullptr) {
        ::unsetenv(kNames[i]);
      } else {
        ::setenv(kNames[i], values[i], 1);
      }
    }
  }
  ~LocaleVariables() {
    for (int i = 0; i < 4; ++i) {
      if (saved_[i]) {
        ::setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        ::unsetenv(kNames[i]);
      }
    }
  }

 private:
  // In the order of the constructor's parameters, since names, values and saved values are matched
  // by index.
  static constexpr const char* kNames[4] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
  // No value means the variable was not set, so the destructor removes it rather than leaving it
  // empty.
  std::optional<std::string> saved_[4];
};

TEST(LanguageOfEnvironment, TakesTheMessagesLocaleAsTheCLibraryWould) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    const char* language;
    Language expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, Language::English},
      {nullptr, nullptr, "de_DE.UTF-8", nullptr, Language::German},
      {nullptr, nullptr, "en_US.UTF-8", nullptr, Language::English},
      // LC_ALL before LC_MESSAGES before LANG; an empty one counts as unset.
      {"en_US.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8", nullptr, Language::English},
      {"", "de_DE.UTF-8", "en_US.UTF-8", nullptr, Language::German},
      {nullptr, "", "de_AT.UTF-8", nullptr, Language::German},
      // GNU's list goes first, but not in the C locale.
      {nullptr, nullptr, "en_US.UTF-8", "de:en", Language::German},
      {nullptr, nullptr, "de_DE.UTF-8", "en_GB:de", Language::English},
      {"C", nullptr, "de_DE.UTF-8", "de", Language::English},
      {nullptr, nullptr, "de_DE.UTF-8", "", Language::German},
  };
  for (const Case& c : cases) {
    // Named so that it lives until the end of the pass; an unnamed temporary would restore the
    // variables before the check.
    const LocaleVariables set(c.all, c.messages, c.lang, c.language);
    EXPECT_EQ(LanguageOfEnvironment(), c.expected)
        << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
        << (c.lang ? c.lang : "-") << " " << (c.language ? c.language : "-");
  }
}

}  // namespace
