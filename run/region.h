// A region record of KLADR.DBF as the run keeps it: actual regions (code ending
// in eleven zeros) and non-actual ones share the type.
#pragma once

#include <string>

namespace kladr {

// All texts UTF-8. The four sizes are decimal texts, "0" until the region's
// files are written (they stay "0" for non-actual regions).
struct Region {
  std::string regionCode;  // characters 1-2 of code
  std::string name;
  std::string socr;
  std::string code;
  std::string index;
  std::string gninmb;
  std::string uno;
  std::string ocatd;
  std::string status;
  std::string kladrFileSize = "0";
  std::string streetFileSize = "0";
  std::string domaFileSize = "0";
  std::string altnamesFileSize = "0";
};

}  // namespace kladr
