// The one exception type of the core. It is raised where a fault is found and
// carries the system's own message text; the run turns it into its log's error
// lines at its boundary. Decisions are made on the kind, never on the text.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kladr {

enum class ErrorKind {
  kInput,           // the source or the request cannot be used (messages meant for the log)
  kTable,           // a table file cannot be opened or read as a dBase table, or lacks a field
  kNotFound,        // a file that should be there is not
  kFileAccess,      // the system refused a file operation (open, read, create)
  kPackageWrite,    // the package could not be created, written or completed
  kPackageReplace,  // the complete package could not take the place of the old one
  kPackageExists,   // another file took the package's name during the run
  kInterrupted,     // the front end asked the run to stop
  kInternal,        // a broken promise inside the program
};

class KladrError : public std::runtime_error {
 public:
  KladrError(ErrorKind kind, const std::string& message)
      : std::runtime_error(message), kind_(kind), messages_{message} {}
  // Several messages at once (one error line each), e.g. every table that is missing.
  KladrError(ErrorKind kind, std::vector<std::string> messages)
      : std::runtime_error(messages.empty() ? std::string() : messages.front()),
        kind_(kind),
        messages_(std::move(messages)) {}

  ErrorKind kind() const { return kind_; }
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  ErrorKind kind_;
  std::vector<std::string> messages_;
};

}  // namespace kladr
