#include "base/leftover_paths.h"

#include <chrono>
#include <string>
#include <system_error>
#include <vector>

namespace kladr::leftovers {
namespace {

namespace fs = std::filesystem;

// Never destroyed: a process may end at once while its main thread runs the
// static destructors.
std::mutex& PathsMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::vector<fs::path>& Paths() {
  static auto* paths = new std::vector<fs::path>;
  return *paths;
}

// Taken by a rename to the final name, and for good by the process's end.
std::timed_mutex& StoringMutex() {
  static auto* mutex = new std::timed_mutex;
  return *mutex;
}

}  // namespace

void Track(const fs::path& path) {
  const std::lock_guard lock(PathsMutex());
  Paths().push_back(path);
}

void Untrack(const fs::path& path) {
  const std::lock_guard lock(PathsMutex());
  std::vector<fs::path>& paths = Paths();
  for (auto it = paths.begin(); it != paths.end(); ++it) {
    if (*it == path) {
      paths.erase(it);
      return;
    }
  }
}

Storing::Storing() : lock_(StoringMutex()) {}
Storing::~Storing() = default;

bool RemoveAllForExit() {
  using namespace std::chrono_literals;
  // Never released: the process ends, and no file is stored meanwhile.
  [[maybe_unused]] const bool stored = StoringMutex().try_lock_for(500ms);
  std::vector<fs::path> paths;
  {
    const std::lock_guard lock(PathsMutex());
    paths.swap(Paths());
  }
  bool removed = true;
  for (const fs::path& path : paths) {
    std::error_code error;
    fs::remove_all(path, error);
    removed = removed && !error;
  }
  return removed;
}

}  // namespace kladr::leftovers
