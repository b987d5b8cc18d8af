// Release archives for tests: zip written with libarchive's own writer, 7z and
// arj made with Debian's 7z and arj programs when they are installed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kladr::test {

// One member of an archive: its path inside and the bytes.
struct ArchiveMember {
  std::string path;
  std::string bytes;
};

// The members of the five tables of `folder`, under `inside` ("" for the top,
// else a folder name ending in "/"); names lower-cased when asked.
std::vector<ArchiveMember> TableMembers(const std::filesystem::path& folder, const std::string& inside,
                                        bool lowerCaseNames = false);

// Writes a zip (deflate) with libarchive; false when the build has no libarchive.
bool WriteZip(const std::filesystem::path& zip, const std::vector<ArchiveMember>& members);

// True when the program is on the PATH (POSIX shell only).
bool HaveProgram(const std::string& name);
// Runs `program` with the members laid out in a scratch folder as its working
// folder: `7z a -t7z ARCHIVE <top entries>` or `arj a -r ARCHIVE <files>`.
// Returns false when the program failed.
bool Write7z(const std::filesystem::path& archive, const std::vector<ArchiveMember>& members);
bool WriteArj(const std::filesystem::path& archive, const std::vector<ArchiveMember>& members);

}  // namespace kladr::test
