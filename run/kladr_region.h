// The region records a run collects from KLADR.DBF.
#pragma once

#include <string>

namespace kladr {

// One actual region; all texts UTF-8. The four sizes are decimal texts, "0"
// until the region's files are written.
struct TKladrRegion {
  std::string RegionCode;  // characters 1-2 of Code
  std::string Name;
  std::string Socr;
  std::string Code;
  std::string Index;
  std::string Gninmb;
  std::string Uno;
  std::string Ocatd;
  std::string Status;
  std::string KladrFileSize = "0";
  std::string StreetFileSize = "0";
  std::string DomaFileSize = "0";
  std::string AltnamesFileSize = "0";
};

// One non-actual region record: the same first nine texts.
struct TKladrDeletedRegion {
  std::string RegionCode;
  std::string Name;
  std::string Socr;
  std::string Code;
  std::string Index;
  std::string Gninmb;
  std::string Uno;
  std::string Ocatd;
  std::string Status;
};

}  // namespace kladr
