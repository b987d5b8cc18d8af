// The compiled catalogue as the command reads it, and the texts it makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cli/message_catalogue.h"
#include "cli/translation.h"

namespace kladr::cli {
namespace {

// A .mo file of (original, translation) pairs, the header entry first.
std::string MoFile(std::vector<std::pair<std::string, std::string>> pairs, bool bigEndian = false) {
  // The header entry has an empty original and is counted in the entry count, so two pairs give a
  // count of 3.
  pairs.insert(pairs.begin(), {"", "Content-Type: text/plain; charset=UTF-8\n"});
  std::string file;
  auto word = [&](uint32_t value) {
    // Each word is written as four bytes, least significant first, or most significant first when
    // bigEndian is set.
    for (int i = 0; i < 4; ++i) file += static_cast<char>(value >> (bigEndian ? 24 - 8 * i : 8 * i));
  };
  const uint32_t count = static_cast<uint32_t>(pairs.size());
  // The header is seven words, so the originals table starts at byte 28. Each table entry is 8
  // bytes (a length and an offset). With a count of 3, translations start at 52 and the texts at
  // 76.
  const uint32_t originals = 28, translations = originals + 8 * count;
  uint32_t textAt = translations + 8 * count;
  word(0x950412de);
  word(0);
  word(count);
  word(originals);
  word(translations);
  word(0);  // no hash table
  word(0);
  std::string texts;
  // All originals come first, then all translations, and their texts follow in that same order.
  // Each text ends with a NUL that its stored length leaves out.
  for (int side = 0; side < 2; ++side) {
    for (const auto& pair : pairs) {
      const std::string& text = side == 0 ? pair.first : pair.second;
      word(static_cast<uint32_t>(text.size()));
      word(textAt);
      texts += text + '\0';
      textAt += static_cast<uint32_t>(text.size()) + 1;
    }
  }
  return file + texts;
}

TEST(MessageCatalogue, ReadsBothByteOrdersAndKnowsOnlyItsTexts) {
  for (const bool bigEndian : {false, true}) {
    const std::string mo = MoFile({{"a file", "файл"}, {"%s given twice", "%s указан дважды"}}, bigEndian);
    const std::optional<MessageCatalogue> catalogue = MessageCatalogue::Read(mo);
    ASSERT_TRUE(catalogue.has_value()) << bigEndian;
    // There are three entries, but only the two real pairs are counted.
    EXPECT_EQ(catalogue->size(), 2u);  // the header is no text
    EXPECT_EQ(catalogue->Find("a file"), "файл");
    EXPECT_EQ(catalogue->Find("%s given twice"), "%s указан дважды");
    // Only an exact original matches; a prefix or the empty header key gives an empty string.
    EXPECT_EQ(catalogue->Find("a fil"), "");
    EXPECT_EQ(catalogue->Find(""), "");
  }
}

TEST(MessageCatalogue, RefusesBytesThatAreNotAWholeCatalogue) {
  const std::string good = MoFile({{"a file", "файл"}});
  std::string wrongMagic = good, wrongRevision = good, tableOutside = good, textOutside = good;
  wrongMagic[0] = 'x';
  // Byte 6 lies in the upper half of the little-endian revision word, which is the major revision.
  wrongRevision[6] = 1;  // major revision 1
  // The low byte of the originals offset changes from 28 to 240, which moves the table past the
  // end of the file.
  tableOutside[12] = static_cast<char>(0xF0);
  // The translation's offset (second entry of the translations table) past the end.
  const size_t translationOffset = 28 + 2 * 8 + 8 + 4;
  // The offset is found as 28 plus two originals entries, plus the header's translation entry,
  // plus its length word. Setting its second byte adds 0x7F00 to that offset.
  textOutside[translationOffset + 1] = static_cast<char>(0x7F);
  // Too short for the header (19 < 28), or cutting into the last translation's text.
  for (const std::string& bytes : {std::string(), good.substr(0, 19), good.substr(0, good.size() - 3), wrongMagic,
                                   wrongRevision, tableOutside, textOutside}) {
    EXPECT_FALSE(MessageCatalogue::Read(bytes).has_value()) << bytes.size();
  }
}

TEST(MessageCatalogue, TheBuiltInRussianCatalogueReads) {
  const std::optional<MessageCatalogue> catalogue = MessageCatalogue::Read(RussianCatalogueBytes());
  ASSERT_TRUE(catalogue.has_value());
  EXPECT_GT(catalogue->size(), 20u);
}

TEST(Translation, LocaleNamesThatStartWithRuAreRussian) {
  const struct {
    const char* locale;
    Language language;
  } cases[] = {{"ru_RU.UTF-8", Language::kRussian}, {"ru_UA.KOI8-U", Language::kRussian},
               {"ru", Language::kRussian},          {"en_US.UTF-8", Language::kEnglish},
               {"C", Language::kEnglish},           {"C.UTF-8", Language::kEnglish},
               {"", Language::kEnglish},            {"rw_RW", Language::kEnglish}};
  for (const auto& c : cases) EXPECT_EQ(LanguageOfLocale(c.locale), c.language) << c.locale;
}

TEST(Translation, TextsFollowTheChosenLanguageAndFillTheirValuesInOrder) {
  // The chosen language is global state that Tr and TrFormat read, so it is set back to English
  // below.
  UseLanguage(Language::kRussian);
  EXPECT_EQ(TrFormat("%s given twice", {"--dest"}), "--dest указан дважды");
  EXPECT_EQ(Tr("a text the catalogue lacks"), "a text the catalogue lacks");
  // Values fill %s in order, and a missing value gives an empty text. %% becomes a single %.
  EXPECT_EQ(TrFormat("%s of %s is 100%% sure, %s", {"a", "b"}), "a of b is 100% sure, ");
  UseLanguage(Language::kEnglish);
  EXPECT_EQ(TrFormat("%s given twice", {"--dest"}), "--dest given twice");
  // Only %s is filled; %d stays as written.
  EXPECT_EQ(TrFormat("%d stays, %s goes", {"x"}), "%d stays, x goes");
}

}  // namespace
}  // namespace kladr::cli
