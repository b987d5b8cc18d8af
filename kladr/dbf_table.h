// Read-only, sequential reader of dBase tables (levels 3, 4 and 25).
// DbfTable opens one table file, exposes its fields by name and walks its present
// records in file order; character fields are handed over as stored (no code
// page conversion here).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kladr {

struct DbfField {
  std::string name;   // upper-cased (ASCII)
  char type = 0;      // type letter, upper-cased
  int size = 0;       // bytes in the record
  int precision = 0;  // decimal count
  int offset = 0;     // position in the record (deletion flag is byte 0)
};

class DbfFile;    // the open file: header values, field list, record reading
class DbfCursor;  // current physical record number

class DbfTable {
 public:
  DbfTable();
  // Opens `file` at once, positioned on its first present record; the table
  // closes when it goes out of scope.
  explicit DbfTable(const std::filesystem::path& file);
  ~DbfTable();
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;

  // Records marked deleted are skipped unless shown (set before Open).
  void SetShowDeleted(bool show) { showDeleted_ = show; }

  // Errors (KladrError, kind kTable): "Open: file not found: \"%s\".",
  // "Unable to open file \"%s\"", "Invalid DBF file.". After a failed Open the
  // table is closed.
  void Open(const std::filesystem::path& file);
  void Close();
  bool Active() const;

  void First();
  void Next();
  bool Eof() const;
  // The records the file holds, from its size: what the reader walks.
  int64_t PhysicalRecordCount() const;
  // The record count the header states; differs from the above in a table cut
  // short (or grown) behind the header's back.
  int64_t HeaderRecordCount() const;
  int TableLevel() const;
  int LanguageDriverId() const;
  // Offset of the first record and bytes per record, as the header states them.
  int HeaderLength() const;
  int RecordLength() const;

  // Whether the current record is marked deleted (seen only when shown).
  bool RecordDeleted() const;
  // Physical number (from 1) of the current record; 0 before the first.
  int64_t RecNo() const;
  // Positions on physical record `recNo` (1..PhysicalRecordCount) whatever its
  // deletion flag; cheap when records are visited in rising order. Outside that
  // range there is no current record and Eof is true. Next goes on from there.
  void GoToRecord(int64_t recNo);

  const std::vector<DbfField>& Fields() const;
  // The first field whose name equals fieldName in ASCII upper case; throws
  // KladrError "Field not found : \"%s\"" with fieldName unchanged.
  const DbfField& LookupField(std::string_view fieldName) const;

  // Value of a character field on the current record: trailing blanks removed,
  // then cut at the first NUL. The view stays valid until the cursor moves.
  // Without a current record (Eof on an empty table) the value is empty.
  std::string_view FieldBytes(const DbfField& field) const;
  std::string AsString(const DbfField& field) const { return std::string(FieldBytes(field)); }

 private:
  // Moves to the first present record from physical record `recNo` on; false when there is none.
  bool MoveToPresentFrom(int64_t recNo);

  std::unique_ptr<DbfFile> file_;
  std::unique_ptr<DbfCursor> cursor_;
  bool showDeleted_ = false;
  // The last name LookupField resolved, exactly as given: stages ask for the
  // same field on every record.
  mutable std::string lookupName_;
  mutable const DbfField* lookupField_ = nullptr;
};

}  // namespace kladr
