// The files and folders a run is making, known to the whole process so that a
// process that must end before the run can clean up (a stop the run does not
// answer in time, a second interrupt, a console being closed) removes them
// itself. A run tracks each path while it may be left half made.
#pragma once

#include <filesystem>
#include <mutex>

namespace kladr::leftovers {

// A file, or a folder with all it holds.
void Track(const std::filesystem::path& path);
void Untrack(const std::filesystem::path& path);

// Held while a tracked file takes its final name, so that the process never
// ends between the rename and the untracking with the finished file removed.
class Storing {
 public:
  Storing();
  ~Storing();
  Storing(const Storing&) = delete;
  Storing& operator=(const Storing&) = delete;

 private:
  std::unique_lock<std::timed_mutex> lock_;
};

// Removes every tracked path, for a process about to end: a file being stored
// is waited for (briefly: a rename stuck on a dead disk does not hold the
// end), and no file is stored afterwards. Returns whether all went.
bool RemoveAllForExit();

}  // namespace kladr::leftovers
