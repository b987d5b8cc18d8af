/*
 * Checks TransliterateToLatin against a table of pairs. Russian letters of both cases become the
 * store's Latin letters or digraphs (Ж becomes G, Х becomes H, Щ becomes Sch), and hard and soft
 * signs vanish. ASCII text, an empty string and Cyrillic letters outside Russian pass through
 * unchanged.
 */
#include <gtest/gtest.h>

#include "run/store_locations.h"

namespace kladr {
namespace {

TEST(TransliterateToLatin, FollowsTheStoreTable) {
  struct Case {
    const char* russian;
    const char* latin;
  } cases[] = {
      {"Москва г", "Moskva g"},
      {"Адыгея Респ", "Adigeya Resp"},
      {"Хакасия", "Hakasiya"},
      {"Жуковка", "Gukovka"},
      {"Чечня ЩЁКИНО Щи", "Chechnya SchEKINO Schi"},
      {"Подъезд Объём ь Ь ъ Ъ", "Podezd Obem    "},
      {"абвгдеёжзийклмнопрстуфхцчшщъыьэюя", "abvgdeegziyklmnoprstufhcchshschieyuya"},
      {"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ", "ABVGDEEGZIYKLMNOPRSTUFHCChShSchIEYuYa"},
      {"Latin 123 ;\"", "Latin 123 ;\""},
      {"Українська Ўў", "Ukraїnska Ўў"},  // letters outside the Russian alphabet stay
      {"", ""},
  };
  // The Russian input goes into the failure message, so a failing pair can be told apart from the
  // others in this single test.
  for (const Case& c : cases) EXPECT_EQ(TransliterateToLatin(c.russian), c.latin) << c.russian;
}

}  // namespace
}  // namespace kladr
