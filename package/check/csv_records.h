// Reading back the small CSV files of a package (regions.csv and the like) in
// the package's dialect: `;` between fields, `"` around a field that needs it,
// `""` for a quote inside, LF (after CR) between records.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kladr {

// The records of `text`, fields unquoted: the first `maxRecords` records, each
// with at most `maxFields` fields (a longer record keeps its first fields and
// ends in an emptied one, so its field count still tells it is too long);
// *more tells whether records were left out.
std::vector<std::vector<std::string>> SplitCsvRecords(std::string_view text, size_t maxRecords, size_t maxFields,
                                                      bool* more);

}  // namespace kladr
