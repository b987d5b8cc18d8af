// The two import files of the online store's standard locations: the country
// and every actual region, named in Russian and in Latin letters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kladr/kladr_tables.h"
#include "run/region.h"
#include "run/run_context.h"

namespace kladr {

// Russian letters to their Latin strings (ж is g, щ is sch, ъ and ь vanish);
// every other character is kept.
std::string TransliterateToLatin(std::string_view text);

// Writes sale_standard_loc.csv and sale_standard_loc_full.csv.
void WriteStoreLocations(const std::vector<Region>& regions, const std::vector<SocrBaseEntry>& socrBase,
                         RunContext& run);

}  // namespace kladr
