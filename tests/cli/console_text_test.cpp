// The program's texts on their way out: unchanged UTF-8 bytes to files and
// pipes, UTF-16 to a Windows console.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/console.h"

namespace kladr::cli {
namespace {

// What a redirected log holds is what the Linux build writes: no byte order
// mark, LF stays LF, and bytes that are not UTF-8 pass as they are.
TEST(WriteText, FileGetsTheBytesUnchanged) {
  const std::string texts[] = {
      "Все действия выполнены.\n\n",
      "[ 37%] [ 80%] Распаковка архива \"kladr-rel…\": DOMA.DBF",
      std::string("a\r\nb\0c\n", 7),
      "\xFF\xD0 cut \xD0",
      "",
  };
  for (const std::string& text : texts) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(WriteText(file, text));
    std::fflush(file);
    std::rewind(file);
    std::string back(text.size() + 16, '\0');
    back.resize(std::fread(back.data(), 1, back.size(), file));
    std::fclose(file);
    EXPECT_EQ(back, text);
  }
}

// Output thrown away (`> NUL`, `> /dev/null`) or kept in a file is seen by no
// one: the outcome line must still go to standard error. Windows calls NUL a
// character device, as it calls a console.
TEST(IsTerminal, TheNullDeviceAndAFileAreNoTerminals) {
#ifdef _WIN32
  const char* nullDevice = "NUL";
#else
  const char* nullDevice = "/dev/null";
#endif
  std::FILE* null = std::fopen(nullDevice, "w");
  ASSERT_NE(null, nullptr);
  EXPECT_FALSE(IsTerminal(null));
  std::fclose(null);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(IsTerminal(file));
  std::fclose(file);
}

#ifdef _WIN32
TEST(ConsoleTextFromUtf8, EveryCharacterAndEveryBadByteShows) {
  const struct {
    std::string utf8;
    std::wstring console;
  } cases[] = {
      {"Все действия выполнены.", L"\u0412\u0441\u0435 \u0434\u0435\u0439\u0441\u0442\u0432\u0438\u044F "
                                  L"\u0432\u044B\u043F\u043E\u043B\u043D\u0435\u043D\u044B."},
      {"rel…\n", L"rel\u2026\n"},
      {"\xF0\x9F\x93\xA6", L"\xD83D\xDCE6"},  // beyond 16 bits: a surrogate pair
      {"a\xFF" "b", L"a\uFFFDb"},
      {"\x80", L"\uFFFD"},
      {"Да\xD0", L"\u0414\u0430\uFFFD"},  // cut inside a letter
      {"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(ConsoleTextFromUtf8(c.utf8), c.console) << c.utf8;
}
#endif

}  // namespace
}  // namespace kladr::cli
