/*
 * Chooses the interface language from the environment: the first locale variable with a value
 * decides whether LANGUAGE is looked at, and the code at the front of the chosen text decides the
 * language.
 */
#include "platform/linux/locale_language.h"

#include <cstdlib>

namespace {

const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

Language LanguageOfLocale(std::string_view locale) {
  // Without a separator the whole text is the code. The colon ends the first entry of a LANGUAGE
  // list, so "fr:de" gives "fr" and thus English.
  const std::string_view code = locale.substr(0, locale.find_first_of("_.@:"));
  return code == "de" ? Language::German : Language::English;
}

Language LanguageOfEnvironment() {
  const char* locale = nullptr;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if ((locale = Variable(name)) != nullptr) break;
  }
  if (locale == nullptr) return Language::English;
  const std::string_view messages = locale;
  if (messages == "C" || messages.starts_with("C.") || messages == "POSIX") {
    return Language::English;
  }
  if (const char* preferred = Variable("LANGUAGE")) return LanguageOfLocale(preferred);
  return LanguageOfLocale(messages);
}
