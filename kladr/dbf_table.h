// Read-only, sequential reader of dBase tables (levels 3, 4 and 25).
// TDbf opens one table file, exposes its fields by name and walks its present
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

struct TDbfFieldDef {
  std::string FieldName;      // upper-cased (ASCII)
  char NativeFieldType = 0;   // type letter, upper-cased
  int Size = 0;               // bytes in the record
  int Precision = 0;          // decimal count
  int Offset = 0;             // position in the record (deletion flag is byte 0)
};

class TDbfFile;    // the open file: header values, field list, record reading
class TDbfCursor;  // current physical record number

class TDbf {
 public:
  TDbf();
  ~TDbf();
  TDbf(const TDbf&) = delete;
  TDbf& operator=(const TDbf&) = delete;

  // Settings, set before Open. The file opened is FilePath / TableName.
  std::filesystem::path FilePath;
  std::string TableName;
  bool ShowDeleted = false;

  // Errors (KladrError): "Open: file not found: \"%s\".", "Unable to open file \"%s\"",
  // "Invalid DBF file.". After a failed Open the table is closed.
  void Open();
  void Close();
  bool Active() const;

  void First();
  void Next();
  bool Eof() const;
  int64_t PhysicalRecordCount() const;
  int TableLevel() const;
  int LanguageDriverId() const;
  // Offset of the first record and bytes per record, as the header states them.
  int HeaderLength() const;
  int RecordLength() const;

  // Physical number (from 1) of the current record; 0 before the first.
  int64_t RecNo() const;
  // Positions on physical record `recNo` (1..PhysicalRecordCount) whatever its
  // deletion flag; cheap when records are visited in rising order. Outside that
  // range there is no current record and Eof is true. Next goes on from there.
  void GoToRecord(int64_t recNo);

  const std::vector<TDbfFieldDef>& Fields() const;
  // The first field whose name equals fieldName in ASCII upper case; throws
  // KladrError "Field not found : \"%s\"" with fieldName unchanged.
  const TDbfFieldDef& LookupField(std::string_view fieldName) const;

  // Value of a character field on the current record: trailing blanks removed,
  // then cut at the first NUL. The view stays valid until the cursor moves.
  // Without a current record (Eof on an empty table) the value is empty.
  std::string_view FieldBytes(const TDbfFieldDef& field) const;
  std::string AsString(const TDbfFieldDef& field) const { return std::string(FieldBytes(field)); }

 private:
  // Moves to the first present record from physical record `recNo` on; false when there is none.
  bool MoveToPresentFrom(int64_t recNo);

  std::unique_ptr<TDbfFile> file_;
  std::unique_ptr<TDbfCursor> cursor_;
  // The last name LookupField resolved, exactly as given: stages ask for the
  // same field on every record.
  mutable std::string lookupName_;
  mutable const TDbfFieldDef* lookupField_ = nullptr;
};

}  // namespace kladr
