#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/region_list.h"
#include "run/summary_lists.h"

namespace kladr {
namespace {

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(CompareNoCaseAscii, OnlyAsciiLettersIgnoreCase) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"abc", "ABC", 0},      {"abc", "abd", -1},     {"Abc", "abd", -1},   {"ab", "abc", -1},
      {"abc", "ab", 1},       {"", "", 0},            {"1a", "Ъ", -1},      {"Z", "а", -1},
      {"Ёлки", "Алтай", -1},  // Ё is D0 81, before А (D0 90)
      {"ёлки", "яблоко", 1},  // ё is D1 91, after я (D1 8F)
      {"Москва", "москва", -1},  // Cyrillic capitals are not folded
      {"_", "a", 1},            // '_' (5F) against 'A' (41) after folding
      {"[", "a", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(CompareNoCaseAscii(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(Sign(CompareNoCaseAscii(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
  }
}

std::vector<Region> Regions(const std::vector<std::pair<std::string, std::string>>& nameAndCode) {
  std::vector<Region> regions;
  for (const auto& [name, code] : nameAndCode) {
    Region r;
    r.name = name;
    r.regionCode = code;
    regions.push_back(r);
  }
  return regions;
}

std::vector<std::string> Codes(const std::vector<Region>& regions) {
  std::vector<std::string> codes;
  for (const Region& r : regions) codes.push_back(r.regionCode);
  return codes;
}

TEST(SortRegionsByName, ExchangeSortIsTheReferenceOrderForEqualNames) {
  // B, B' (equal to B) and A give A, B', B.
  std::vector<Region> regions = Regions({{"b", "01"}, {"B", "02"}, {"A", "03"}});
  SortRegionsByName(regions);
  EXPECT_EQ(Codes(regions), (std::vector<std::string>{"03", "02", "01"}));

  regions = Regions({{"Тыва", "17"}, {"Алтай", "04"}, {"Ёлкино", "99"}, {"1 Test", "98"}, {"Алт", "22"}});
  SortRegionsByName(regions);
  EXPECT_EQ(Codes(regions), (std::vector<std::string>{"98", "99", "22", "04", "17"}));
}

TEST(SortSocrBaseEntries, LevelThenFullNameAndTheExchangeOrderForEqualKeys) {
  std::vector<SocrBaseEntry> entries = {
      {"3", "г", "Город", "301"}, {"1", "обл", "Область", "102"}, {"1", "г", "Город", "103"}};
  int swaps = 0;
  SortSocrBaseEntries(entries, [&] { ++swaps; });
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].kodTSt, "103");
  EXPECT_EQ(entries[1].kodTSt, "102");
  EXPECT_EQ(entries[2].kodTSt, "301");
  EXPECT_GT(swaps, 0);

  // Equal keys: x1, x2 (equal), then a smaller one: the exchange sort swaps
  // positions 0 and 2, which reverses the two equal entries.
  entries = {{"2", "a", "Same", "x1"}, {"2", "b", "Same", "x2"}, {"1", "c", "Same", "y"}};
  SortSocrBaseEntries(entries, [] {});
  EXPECT_EQ(entries[0].kodTSt, "y");
  EXPECT_EQ(entries[1].kodTSt, "x2");
  EXPECT_EQ(entries[2].kodTSt, "x1");

  // Two keys equal but for the case of ASCII letters: never swapped.
  entries = {{"2", "a", "Same", "x1"}, {"2", "b", "SAME", "x2"}};
  swaps = 0;
  SortSocrBaseEntries(entries, [&] { ++swaps; });
  EXPECT_EQ(entries[0].kodTSt, "x1");
  EXPECT_EQ(entries[1].kodTSt, "x2");
  EXPECT_EQ(swaps, 0);
}

}  // namespace
}  // namespace kladr
