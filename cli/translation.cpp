/*
 * Holds the process-wide chosen language and renders English texts in it. Tr looks them up in the
 * Russian catalogue, built once on first use, and falls back to the English text. TrFormat
 * substitutes values into that result, and ReasonInLanguage picks where an error's text comes
 * from.
 */
#include "cli/translation.h"

#include <cstring>
#include <optional>

#include "base/platform.h"
#include "base/platform_errors.h"
#include "cli/message_catalogue.h"

namespace kladr::cli {
namespace {

Language chosenLanguage = Language::kEnglish;

const MessageCatalogue& RussianCatalogue() {
  // A catalogue that fails to read becomes an empty one, so every Tr falls back to English instead
  // of failing.
  static const MessageCatalogue catalogue =
      MessageCatalogue::Read(RussianCatalogueBytes()).value_or(MessageCatalogue());
  return catalogue;
}

}  // namespace

Language LanguageOfLocale(std::string_view localeName) {
  return localeName.starts_with("ru") ? Language::kRussian : Language::kEnglish;
}

void UseLanguage(Language language) { chosenLanguage = language; }

void UseLanguageOfUser() { UseLanguage(LanguageOfLocale(platform::UserMessagesLocaleName())); }

std::string_view Tr(std::string_view english) {
  if (chosenLanguage == Language::kEnglish) return english;
  const std::string_view translation = RussianCatalogue().Find(english);
  // An empty view from Find means no translation, so the English text is shown.
  return translation.empty() ? english : translation;
}

std::string ReasonInLanguage(int errorNumber) {
  return chosenLanguage == Language::kRussian ? platform::ErrorText(errorNumber) : std::strerror(errorNumber);
}

std::string TrFormat(std::string_view english, std::initializer_list<std::string_view> values) {
  const std::string_view format = Tr(english);
  std::string text;
  auto value = values.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    // Only %s and %% are directives. A lone % or a trailing % is copied as is, and a %s beyond the
    // last value adds nothing. For example, "%s: %s%%" with {"a"} gives "a: %".
    if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == '%')) {
      if (format[++i] == '%') text += '%';
      else if (value != values.end()) text += *value++;
      continue;
    }
    text += format[i];
  }
  return text;
}

}  // namespace kladr::cli
