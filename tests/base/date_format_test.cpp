// Dates and times as the user reads them on Linux: the locale of LC_ALL /
// LC_TIME / LANG, and the Russian form of the interface where none is chosen.
// (Windows takes the user's regional settings; the Wine test covers those.)
#ifndef _WIN32
#include <gtest/gtest.h>

#include <locale.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "base/date_time.h"
#include "base/platform.h"

namespace kladr::test {
namespace {

// Sets the locale variables for one test and puts back what was there.
class LocaleEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < std::size(kVariables); ++i) {
      if (saved_[i]) setenv(kVariables[i], saved_[i]->c_str(), 1);
      else unsetenv(kVariables[i]);
    }
  }
  static void Set(const char* lcAll, const char* lcTime, const char* lang) {
    const char* values[] = {lcAll, lcTime, lang};
    for (size_t i = 0; i < 3; ++i) {
      if (values[i]) setenv(kVariables[i], values[i], 1);
      else unsetenv(kVariables[i]);
    }
  }
  static bool Loads(const std::string& name) {
    const locale_t locale = newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return false;
    freelocale(locale);
    return true;
  }

  static constexpr const char* kVariables[] = {"LC_ALL", "LC_TIME", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

DateTimeParts Moment() {
  DateTimeParts moment;  // 2024-05-07 09:05:03
  moment.year = 2024;
  moment.month = 5;
  moment.day = 7;
  moment.hour = 9;
  moment.minute = 5;
  moment.second = 3;
  return moment;
}

TEST_F(LocaleEnvironment, WithoutAChosenLocaleDatesTakeTheRussianForm) {
  struct Case {
    const char *lcAll, *lcTime, *lang;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr}, {"C", nullptr, nullptr},   {"POSIX", nullptr, nullptr},
      {"C.UTF-8", nullptr, nullptr}, {"", "", ""},            {nullptr, "C", "en_US.UTF-8"},
      {"C", "en_US.UTF-8", "en_US.UTF-8"},
      {"xx_YY.UTF-8", nullptr, nullptr},  // a locale the system does not have
  };
  for (const Case& c : cases) {
    Set(c.lcAll, c.lcTime, c.lang);
    SCOPED_TRACE(std::string("LC_ALL=") + (c.lcAll ? c.lcAll : "(unset)") +
                 " LC_TIME=" + (c.lcTime ? c.lcTime : "(unset)") + " LANG=" + (c.lang ? c.lang : "(unset)"));
    EXPECT_EQ(platform::FormatShortDate(Moment()), "07.05.2024");
    EXPECT_EQ(platform::FormatLongTime(Moment()), "09:05:03");
    EXPECT_EQ(platform::TimeSeparator(), ":");
  }
  DateTimeParts evening = Moment();
  evening.hour = 21;
  Set("C", nullptr, nullptr);
  EXPECT_EQ(platform::FormatLongTime(evening), "21:05:03");
}

TEST_F(LocaleEnvironment, AChosenLocaleIsFollowedInTheOrderOfTheCLibrary) {
  if (!Loads("ru_RU.UTF-8") || !Loads("en_US.UTF-8"))
    GTEST_SKIP() << "the locales ru_RU.UTF-8 and en_US.UTF-8 are not installed "
                    "(scripts/install-deps.sh --for-tests installs them)";
  Set(nullptr, nullptr, "ru_RU.UTF-8");
  EXPECT_EQ(platform::FormatShortDate(Moment()), "07.05.2024");
  EXPECT_EQ(platform::FormatLongTime(Moment()), "09:05:03");

  Set(nullptr, "en_US.UTF-8", "ru_RU.UTF-8");  // LC_TIME before LANG
  EXPECT_EQ(platform::FormatShortDate(Moment()), "05/07/2024");
  EXPECT_EQ(platform::FormatLongTime(Moment()), "09:05:03 AM");

  Set("ru_RU.UTF-8", "en_US.UTF-8", "en_US.UTF-8");  // LC_ALL before both
  EXPECT_EQ(platform::FormatShortDate(Moment()), "07.05.2024");
}

}  // namespace
}  // namespace kladr::test
#endif
