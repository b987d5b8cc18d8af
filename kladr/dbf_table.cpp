#include "kladr/dbf_table.h"

#include <cstring>

#include "base/error.h"
#include "base/platform.h"
#include "kladr/dbf_file.h"

namespace kladr {
namespace {

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

}  // namespace

TDbf::TDbf() = default;
TDbf::~TDbf() = default;

void TDbf::Open() {
  Close();
  try {
    file_ = std::make_unique<TDbfFile>(FilePath / platform::PathFromUtf8(TableName));
    cursor_ = std::make_unique<TDbfCursor>();
    First();
  } catch (...) {
    Close();
    throw;
  }
}

void TDbf::Close() {
  lookupField_ = nullptr;
  lookupName_.clear();
  cursor_.reset();
  file_.reset();
}

bool TDbf::Active() const { return file_ != nullptr; }

bool TDbf::MoveToPresentFrom(int64_t recNo) {
  const int64_t count = file_->PhysicalRecordCount();
  for (int64_t n = recNo; n <= count; ++n) {
    const char* record = file_->Record(n);
    if (ShowDeleted || record[0] != '*') {
      cursor_->PhysicalRecNo = n;
      cursor_->Record = record;
      cursor_->Eof = false;
      return true;
    }
  }
  return false;
}

void TDbf::First() {
  if (!file_) return;
  if (MoveToPresentFrom(1)) return;
  cursor_->PhysicalRecNo = 0;
  cursor_->Record = nullptr;
  cursor_->Eof = true;
}

void TDbf::Next() {
  if (!file_ || cursor_->Eof || cursor_->Record == nullptr) return;
  const int64_t current = cursor_->PhysicalRecNo;
  if (MoveToPresentFrom(current + 1)) return;
  // Past the end the current record stays the last one; the search may have
  // moved the read window, so fetch it again.
  cursor_->Record = file_->Record(current);
  cursor_->Eof = true;
}

bool TDbf::Eof() const { return !cursor_ || cursor_->Eof; }

int64_t TDbf::PhysicalRecordCount() const { return file_ ? file_->PhysicalRecordCount() : 0; }
int TDbf::TableLevel() const { return file_ ? file_->TableLevel() : 0; }
int TDbf::LanguageDriverId() const { return file_ ? file_->LanguageDriverId() : 0; }
int TDbf::HeaderLength() const { return file_ ? file_->HeaderLength() : 0; }
int TDbf::RecordLength() const { return file_ ? file_->RecordLength() : 0; }

int64_t TDbf::RecNo() const { return cursor_ ? cursor_->PhysicalRecNo : 0; }

void TDbf::GoToRecord(int64_t recNo) {
  if (!file_) return;
  if (recNo >= 1 && recNo <= file_->PhysicalRecordCount()) {
    cursor_->Record = file_->Record(recNo);
    cursor_->PhysicalRecNo = recNo;
    cursor_->Eof = false;
  } else {
    cursor_->PhysicalRecNo = 0;
    cursor_->Record = nullptr;
    cursor_->Eof = true;
  }
}

const std::vector<TDbfFieldDef>& TDbf::Fields() const {
  static const std::vector<TDbfFieldDef> kNoFields;
  return file_ ? file_->Fields() : kNoFields;
}

const TDbfFieldDef& TDbf::LookupField(std::string_view fieldName) const {
  if (lookupField_ != nullptr && fieldName == lookupName_) return *lookupField_;
  for (const TDbfFieldDef& field : Fields()) {
    if (EqualsIgnoringAsciiCase(field.FieldName, fieldName)) {
      lookupName_.assign(fieldName);
      lookupField_ = &field;
      return field;
    }
  }
  throw KladrError("Field not found : \"" + std::string(fieldName) + "\"");
}

std::string_view TDbf::FieldBytes(const TDbfFieldDef& field) const {
  const char* record = cursor_ ? cursor_->Record : nullptr;
  if (record == nullptr) return {};
  // A definition that does not fit this table's records reads nothing.
  if (field.Offset < 1 || field.Size < 0 || field.Offset + field.Size > file_->RecordLength()) return {};

  const char* value = record + field.Offset;
  size_t length = static_cast<size_t>(field.Size);
  while (length > 0 && value[length - 1] == ' ') --length;
  if (const void* nul = std::memchr(value, 0, length)) length = static_cast<size_t>(static_cast<const char*>(nul) - value);
  return {value, length};
}

}  // namespace kladr
