/*
 * Puts the table's public face over a DbfFile, which owns the header values and the record window,
 * and a DbfCursor, which holds the current position. Open builds both and moves to the first
 * present record. First, Next and GoToRecord then move the cursor, each taking record bytes from
 * DbfFile::Record. The cursor's pointer therefore lasts only until the next call that reads from
 * the file. Field values are views into those bytes, found through LookupField, which keeps its
 * last answer.
 */
#include "kladr/dbf_table.h"

#include <cstring>

#include "base/error.h"
#include "kladr/dbf_file.h"

namespace kladr {
namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Ignores case for ASCII letters only: any byte outside a-z, such as a CP866 letter, must match
// exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

}  // namespace

DbfTable::DbfTable() = default;
DbfTable::DbfTable(const std::filesystem::path& file) { Open(file); }
DbfTable::~DbfTable() = default;

void DbfTable::Open(const std::filesystem::path& file) {
  // Closing first means a reopened table drops the old file and cursor. It also drops the cached
  // lookup pointer, which points into the old file's field list.
  Close();
  try {
    file_ = std::make_unique<DbfFile>(file);
    cursor_ = std::make_unique<DbfCursor>();
    First();
  } catch (...) {
    Close();
    throw;
  }
}

void DbfTable::Close() {
  lookupField_ = nullptr;
  lookupName_.clear();
  cursor_.reset();
  file_.reset();
}

bool DbfTable::Active() const { return file_ != nullptr; }

bool DbfTable::MoveToPresentFrom(int64_t recNo) {
  const int64_t count = file_->PhysicalRecordCount();
  // Each Record call may refill the read window, so only the pointer from the call that matched is
  // stored. That pointer stays valid until the next read.
  for (int64_t n = recNo; n <= count; ++n) {
    const char* record = file_->Record(n);
    // Byte 0 is the deletion flag. With flags ' ', '*', ' ' on records 2 to 4 and deleted records
    // hidden, a search from record 3 skips the '*' and stops on record 4.
    if (showDeleted_ || record[0] != '*') {
      cursor_->recordNumber = n;
      cursor_->record = record;
      cursor_->atEnd = false;
      return true;
    }
  }
  return false;
}

void DbfTable::First() {
  if (!file_) return;
  if (MoveToPresentFrom(1)) return;
  cursor_->recordNumber = 0;
  cursor_->record = nullptr;
  cursor_->atEnd = true;
}

void DbfTable::Next() {
  // After Eof, or with no current record, Next leaves the cursor as it is.
  if (!file_ || cursor_->atEnd || cursor_->record == nullptr) return;
  const int64_t current = cursor_->recordNumber;
  if (MoveToPresentFrom(current + 1)) return;
  // Past the end the current record stays the last one; the search may have
  // moved the read window, so fetch it again.
  cursor_->record = file_->Record(current);
  cursor_->atEnd = true;
}

bool DbfTable::Eof() const { return !cursor_ || cursor_->atEnd; }

int64_t DbfTable::PhysicalRecordCount() const { return file_ ? file_->PhysicalRecordCount() : 0; }
int64_t DbfTable::HeaderRecordCount() const { return file_ ? file_->HeaderRecordCount() : 0; }
int DbfTable::TableLevel() const { return file_ ? file_->TableLevel() : 0; }
int DbfTable::LanguageDriverId() const { return file_ ? file_->LanguageDriverId() : 0; }
int DbfTable::HeaderLength() const { return file_ ? file_->HeaderLength() : 0; }
int DbfTable::RecordLength() const { return file_ ? file_->RecordLength() : 0; }

bool DbfTable::RecordDeleted() const { return cursor_ && cursor_->record != nullptr && cursor_->record[0] == '*'; }

int64_t DbfTable::RecNo() const { return cursor_ ? cursor_->recordNumber : 0; }

void DbfTable::GoToRecord(int64_t recNo) {
  if (!file_) return;
  // Positioning by number ignores the deletion flag. A following Next searches from recNo + 1.
  if (recNo >= 1 && recNo <= file_->PhysicalRecordCount()) {
    cursor_->record = file_->Record(recNo);
    cursor_->recordNumber = recNo;
    cursor_->atEnd = false;
  } else {
    cursor_->recordNumber = 0;
    cursor_->record = nullptr;
    cursor_->atEnd = true;
  }
}

const std::vector<DbfField>& DbfTable::Fields() const {
  // A closed table lends a static empty list, so the returned reference is usable either way.
  static const std::vector<DbfField> kNoFields;
  return file_ ? file_->Fields() : kNoFields;
}

const DbfField& DbfTable::LookupField(std::string_view fieldName) const {
  // The cache compares the exact spelling given, not the upper-cased one: a call with "name"
  // followed by one with "NAME" scans the fields again. Close clears the pointer together with the
  // field list it points into.
  if (lookupField_ != nullptr && fieldName == lookupName_) return *lookupField_;
  for (const DbfField& field : Fields()) {
    if (EqualsIgnoringAsciiCase(field.name, fieldName)) {
      lookupName_.assign(fieldName);
      lookupField_ = &field;
      return field;
    }
  }
  throw KladrError(ErrorKind::kTable, "Field not found : \"" + std::string(fieldName) + "\"");
}

std::string_view DbfTable::FieldBytes(const DbfField& field) const {
  const char* record = cursor_ ? cursor_->record : nullptr;
  // Without a current record the value is empty: on an empty table, or after GoToRecord outside
  // the range.
  if (record == nullptr) return {};
  // A definition that does not fit this table's records reads nothing.
  if (field.offset < 1 || field.size < 0 || field.offset + field.size > file_->RecordLength()) return {};

  const char* value = record + field.offset;
  size_t length = static_cast<size_t>(field.size);
  while (length > 0 && value[length - 1] == ' ') --length;
  // Trailing blanks are trimmed before the NUL cut. A six-byte field "AB\0C" plus two blanks
  // becomes "AB\0C" after trimming, then "AB" at the NUL.
  if (const void* nul = std::memchr(value, 0, length)) length = static_cast<size_t>(static_cast<const char*>(nul) - value);
  return {value, length};
}

}  // namespace kladr
