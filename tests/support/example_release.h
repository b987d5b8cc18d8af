// The small release of the worked examples: Москва г (77) with one street and
// Московская обл (50) with one district, one house record and one code change;
// and the same release with any number of streets, for longer runs. The fields
// uno and ocatd differ wherever both are set, so that swapped columns show.
#pragma once

#include <cstdio>
#include <string>

#include "tests/support/release_fixture.h"

namespace kladr::test {

inline ReleaseFixture ExampleRelease() {
  ReleaseFixture r;
  r.kladr = {
      {"Москва", "г", "7700000000000", "101000", "7700", "", "45000000000", "0"},
      {"Зеленоград", "г", "7700000100000", "124460", "7735", "0735", "45272000000", "0"},
      {"Московская", "обл", "5000000000000", "", "5000", "", "46000000000", "0"},
      {"Балашихинский", "р-н", "5000100000000", "143900", "5001", "", "46204000000", "0"},
  };
  r.street = {{"Ленина", "ул", "77000000000123400", "", "7710", "0103", "45286560000"}};
  r.doma = {{"1", "2", "ДОМ", "5000100000000000100", "143900", "5001", "0201", "46204000000"}};
  r.altnames = {{"50001000000000001", "50001000001000001", "5"}};
  // Table order differs from the sorted order; г stands on three levels.
  r.socrbase = {{"3", "г", "город", "302"},
                {"4", "г", "городок", "401"},
                {"1", "обл", "Область", "102"},
                {"1", "г", "Город", "103"},
                {"3", "р-н", "Район", "301"}};
  return r;
}

// The worked example with `streets` streets of Москва г instead of one.
inline ReleaseFixture ExampleReleaseWithStreets(int streets) {
  ReleaseFixture r = ExampleRelease();
  r.street.clear();
  for (int i = 0; i < streets; ++i) {
    char code[32];
    std::snprintf(code, sizeof code, "77000000000%04d00", i + 1);
    r.street.push_back({"Улица " + std::to_string(i + 1), "ул", code, "", "", "", ""});
  }
  return r;
}

}  // namespace kladr::test
