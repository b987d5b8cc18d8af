// The command's own texts in the operator's language: English as written in
// the code, Russian from the catalogue po/ru.po compiled into the program.
// Texts of the run log and of the package are not translated: they are the
// same in every locale.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kladr::cli {

enum class Language { kEnglish, kRussian };

// Russian for a locale name that starts with "ru" (ru_RU.UTF-8, ru), English
// for any other and for none.
Language LanguageOfLocale(std::string_view localeName);

// The language of every later Tr(); English until it is chosen. Chosen once,
// at the start, before any text is written.
void UseLanguage(Language language);
void UseLanguageOfUser();  // the one the user's locale names

// `english` in the chosen language; the English text itself where the
// catalogue lacks it.
std::string_view Tr(std::string_view english);

// Marks `english` for the catalogue where a table holds it; Tr() translates
// it where it is shown.
constexpr std::string_view TrLater(std::string_view english) { return english; }

// Why a system call failed (errno), in the chosen language: the C library's
// English text, or the project's Russian words for the common reasons.
std::string ReasonInLanguage(int errorNumber);

// Tr(english) with each "%s" replaced by the next of `values` in turn ("%%"
// stays a percent sign). A translation may not reorder them: the catalogue is
// built with format checks.
std::string TrFormat(std::string_view english, std::initializer_list<std::string_view> values);

}  // namespace kladr::cli
