/*
 * Finds an embedded file's bytes by exact name, scanning the build-time table in order.
 */
#include "package/write/embedded_files.h"

#include <string>

#include "base/error.h"

namespace kladr {

std::string_view EmbeddedFile(std::string_view name) {
  for (std::size_t i = 0; i < kEmbeddedFileCount; ++i) {
    // The first match wins, and the returned view refers to the same bytes as the table entry.
    if (name == kEmbeddedFiles[i].name) return kEmbeddedFiles[i].bytes;
  }
  // An unknown name is an internal error, not bad input.
  throw KladrError(ErrorKind::kInternal, "встроенный файл не найден: " + std::string(name));
}

}  // namespace kladr
