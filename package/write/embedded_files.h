// Files embedded into the program at build time (the wizard's templates and picture).
#pragma once

#include <cstddef>
#include <string_view>

namespace kladr {

struct EmbeddedFileEntry {
  const char* name;        // path relative to package/templates, "/" separated
  std::string_view bytes;
};

extern const EmbeddedFileEntry kEmbeddedFiles[];
extern const std::size_t kEmbeddedFileCount;

// Bytes of an embedded file; throws KladrError when there is none of that name.
std::string_view EmbeddedFile(std::string_view name);

}  // namespace kladr
