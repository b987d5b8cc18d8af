// The names the package goes by and the limits of what it holds.
#pragma once

#include <cstddef>
#include <iterator>

#include "package/format/data_files.h"
#include "package/format/wizard_layout.h"

namespace kladr {

// The package file is "zelvo-zkladr.update.<stamp>.tar.gz"; every entry lies
// under "zelvo/zkladr.update.<stamp>/"; the CMS knows the wizard as
// "zelvo:zkladr.update.<stamp>". The stamp is the update moment,
// yyyy-mm-dd-hh-nn-ss.
inline constexpr char kPackageFilePrefix[] = "zelvo-zkladr.update.";
inline constexpr char kPackageFileSuffix[] = ".tar.gz";
inline constexpr char kWizardRootPrefix[] = "zelvo/zkladr.update.";
inline constexpr char kWizardIdentifierPrefix[] = "zelvo:zkladr.update.";
// The wizard refuses a package whose update time (line 1 of regions.csv) is
// below this: 2008-01-10 21:20:00 GMT.
inline constexpr long long kFirstWizardUpdateTime = 1200000000;
// The data files lie in this folder below the root.
inline constexpr char kDataFolder[] = "source/";

// The most regions a package holds: the run refuses a release with more.
inline constexpr size_t kMaxPackageRegions = 200;
// The most entries a package can hold: the wizard, the files of each region
// and the other data files.
inline constexpr size_t kMaxPackageEntries =
    std::size(kWizardEntries) + kRegionFileKindCount * kMaxPackageRegions + std::size(kListFiles);

}  // namespace kladr
