// The dBase reader on arbitrary file bytes: opening either refuses the file
// with the reader's own error or yields a table whose every record and field
// can be read, through the raw bytes and through FieldText, without reading
// outside the record or the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/error.h"
#include "kladr/kladr_tables.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// One table file per fuzzing process, rewritten for every input.
const fs::path& TablePath() {
  static const fs::path path = [] {
    const fs::path dir = fs::temp_directory_path() / ("kladr-dbf-fuzz-" + std::to_string(getpid()));
    fs::create_directories(dir);
    static const fs::path removeAtExit = dir;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(removeAtExit, ec);
    });
    return dir / "TABLE.DBF";
  }();
  return path;
}

void CheckTable(kladr::DbfTable& table, int64_t fileSize) {
  const int64_t count = table.PhysicalRecordCount();
  if (count < 0) Fail("negative record count");
  if (count > 0 && table.HeaderLength() + count * table.RecordLength() > fileSize)
    Fail("counted records reach past the file");
  for (const kladr::DbfField& field : table.Fields()) {
    if (field.name.empty()) Fail("field without a name");
    if (field.offset < 1 || field.size < 0 || field.offset + field.size > table.RecordLength())
      Fail("field outside the record");
  }

  int64_t visited = 0;
  int64_t last = 0;
  for (table.First(); !table.Eof(); table.Next()) {
    if (++visited > count) Fail("more records visited than counted");
    if (table.RecNo() <= last) Fail("records not visited in file order");
    last = table.RecNo();
    for (const kladr::DbfField& field : table.Fields()) {
      const std::string_view bytes = table.FieldBytes(field);
      if (bytes.size() > static_cast<size_t>(field.size)) Fail("value longer than its field");
      if (bytes.find('\0') != std::string_view::npos) Fail("NUL inside a value");
      // FieldText looks the field up by name (the first one of that name) and
      // converts it; a CP866 byte becomes at most three UTF-8 bytes.
      const std::string text = kladr::FieldText(table, field.name);
      if (text.size() > 3 * static_cast<size_t>(table.LookupField(field.name).size))
        Fail("converted value too long");
    }
  }
  // Positioning anywhere, including outside the table, is safe.
  for (int64_t n = count + 1; n >= -1; n -= (count > 64 ? count / 16 + 1 : 1)) {
    table.GoToRecord(n);
    for (const kladr::DbfField& field : table.Fields())
      if (table.FieldBytes(field).size() > static_cast<size_t>(field.size)) Fail("value longer than its field");
  }
  try {
    table.LookupField("no such field");
    Fail("unknown field found");
  } catch (const kladr::KladrError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& path = TablePath();
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) Fail("cannot write the table file");
  }
  const std::string before(reinterpret_cast<const char*>(data), size);

  kladr::DbfTable table;
  try {
    table.Open(path);
  } catch (const kladr::KladrError&) {
    if (table.Active()) Fail("table left open after a failed open");
    return 0;
  }
  CheckTable(table, static_cast<int64_t>(size));
  table.Close();

  // The reader writes nothing.
  std::ifstream in(path, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (after != before) Fail("the table file changed");
  return 0;
}
