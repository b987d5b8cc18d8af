/*
 * Builds release archives for tests from members held in memory. Zip archives are written directly
 * through libarchive when the build has it. For 7z and arj, the members are first laid out as real
 * files in a scratch folder; the external program is then run there through the shell, and the
 * folder is removed afterwards. TableMembers turns the five table files of a fixture folder into
 * members, optionally lower-cased and placed under a subfolder. Every name handed to the shell
 * goes through single-quote quoting first.
 */
#include "tests/support/release_archive.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

#include "tests/support/dbf_writer.h"

#ifdef KLADR_HAVE_LIBARCHIVE
#include <archive.h>
#include <archive_entry.h>
#endif

namespace kladr::test {
namespace {

namespace fs = std::filesystem;

// The table files TableMembers reads, in the order its members come out.
constexpr const char* kTables[] = {"ALTNAMES.DBF", "DOMA.DBF", "KLADR.DBF", "SOCRBASE.DBF", "STREET.DBF"};

// Wraps text in single quotes for a POSIX shell. An embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's turns into 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Lays the members out below a fresh folder; returns it and the top names.
fs::path LayOut(const std::vector<ArchiveMember>& members, std::set<std::string>* top) {
  // Each call makes a new folder, which the caller must remove.
  const fs::path folder = MakeTempDir("kladr-archive-members");
  for (const ArchiveMember& m : members) {
    const fs::path path = folder / m.path;
    fs::create_directories(path.parent_path());
    WriteBytes(path, m.bytes);
    // The top name is everything before the first '/'. So "data/KLADR.DBF" gives "data", and
    // "KLADR.DBF" gives itself because find returns npos and substr takes the whole string. The
    // set keeps each top name once.
    top->insert(m.path.substr(0, m.path.find('/')));
  }
  return folder;
}

bool RunIn(const fs::path& folder, const std::string& command) {
  std::string line = "cd ";
  // Output is discarded because only the exit status is used. The folder is quoted here, but the
  // command is appended as it stands, so callers quote its arguments themselves.
  line.append(Quoted(folder.string())).append(" && ").append(command).append(" >/dev/null 2>&1");
  return std::system(line.c_str()) == 0;
}

}  // namespace

std::vector<ArchiveMember> TableMembers(const fs::path& folder, const std::string& inside, bool lowerCaseNames) {
  std::vector<ArchiveMember> members;
  for (const char* table : kTables) {
    std::string name = table;
    // Each char goes through unsigned char before tolower, because passing a negative char is
    // undefined.
    if (lowerCaseNames) std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The bytes are always read from the upper-case file name in `folder`, whatever name the
    // member is given.
    members.push_back({inside + name, ReadBytes(folder / table)});
  }
  return members;
}

bool WriteZip(const fs::path& zip, const std::vector<ArchiveMember>& members) {
#ifdef KLADR_HAVE_LIBARCHIVE
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
#ifdef _WIN32
  // By its UTF-16 name: a narrow one would be taken in the ANSI code page.
  bool ok = archive_write_open_filename_w(a, zip.c_str()) == ARCHIVE_OK;
#else
  // Once ok turns false, the loop adds no further entries, but the writer is still closed and
  // freed below.
  bool ok = archive_write_open_filename(a, zip.c_str()) == ARCHIVE_OK;
#endif
  for (const ArchiveMember& m : members) {
    if (!ok) break;
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, m.path.c_str());
    // The size is set before the header is written, so exactly that many data bytes must follow.
    archive_entry_set_size(entry, static_cast<la_int64_t>(m.bytes.size()));
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    ok = archive_write_header(a, entry) == ARCHIVE_OK &&
         archive_write_data(a, m.bytes.data(), m.bytes.size()) == static_cast<la_ssize_t>(m.bytes.size());
    archive_entry_free(entry);
  }
  // Close is attempted even after an earlier failure so the writer is finished, and either failure
  // makes the result false.
  ok = archive_write_close(a) == ARCHIVE_OK && ok;
  archive_write_free(a);
  return ok;
#else
  (void)zip;
  (void)members;
  // Without libarchive no zip can be made, so callers see false.
  return false;
#endif
}

bool HaveProgram(const std::string& name) {
#ifdef _WIN32
  (void)name;
  return false;
#else
  // command -v exits with 0 only when the shell can resolve the name.
  std::string line = "command -v ";
  line.append(Quoted(name)).append(" >/dev/null 2>&1");
  return std::system(line.c_str()) == 0;
#endif
}

bool Write7z(const fs::path& archive, const std::vector<ArchiveMember>& members) {
  std::set<std::string> top;
  const fs::path folder = LayOut(members, &top);
  // p7zip reads the file names in the locale's character set.
  std::string command = "LC_ALL=C.UTF-8 7z a -t7z -bd ";
  // The archive path is made absolute because the command runs after a cd into the scratch folder.
  command.append(Quoted(fs::absolute(archive).string()));
  // Only the top names are passed, and 7z stores each named folder with its contents.
  for (const std::string& name : top) command.append(" ").append(Quoted(name));
  const bool ok = RunIn(folder, command);
  fs::remove_all(folder);
  return ok;
}

bool WriteArj(const fs::path& archive, const std::vector<ArchiveMember>& members) {
  std::set<std::string> top;
  const fs::path folder = LayOut(members, &top);
  // arj stores paths with -r (recursive); it asks nothing with -y.
  std::string command = "arj a -r -y ";
  command.append(Quoted(fs::absolute(archive).string()));
  // arj is given each member path, and -r keeps the folder part of each path.
  for (const ArchiveMember& m : members) command.append(" ").append(Quoted(m.path));
  const bool ok = RunIn(folder, command);
  // The scratch folder is removed whether or not the program succeeded.
  fs::remove_all(folder);
  return ok;
}

}  // namespace kladr::test
