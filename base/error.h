// The one exception type of the core: it carries the system's own message text.
#pragma once

#include <stdexcept>
#include <string>

namespace kladr {

class KladrError : public std::runtime_error {
 public:
  explicit KladrError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kladr
