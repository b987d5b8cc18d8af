// Helpers shared by the reader tests: a temporary folder per test and a few
// ways to open and walk a table.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "kladr/dbf_table.h"
#include "tests/support/dbf_writer.h"

namespace kladr::test {

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = MakeTempDir("kladr-reader"); }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::filesystem::path Write(const std::string& name, const DbfTableSpec& spec) {
    return WriteRaw(name, BuildDbf(spec));
  }
  // Rewriting a file in place is slow on some file systems (flush on truncate):
  // a fixture is always written as a new file.
  std::filesystem::path WriteRaw(const std::string& name, const std::string& bytes) {
    const auto path = dir_ / name;
    std::filesystem::remove(path);
    WriteBytes(path, bytes);
    return path;
  }

  std::filesystem::path dir_;
};

inline std::unique_ptr<DbfTable> OpenTable(const std::filesystem::path& path) {
  auto table = std::make_unique<DbfTable>();
  table->Open(path);
  return table;
}

// The values of one field on every present record, from First to Eof.
inline std::vector<std::string> ReadColumn(DbfTable& table, const std::string& field) {
  std::vector<std::string> values;
  const DbfField& def = table.LookupField(field);
  for (table.First(); !table.Eof(); table.Next()) values.push_back(table.AsString(def));
  return values;
}

// The physical numbers of the records First/Next visit.
inline std::vector<int64_t> VisitedRecords(DbfTable& table) {
  std::vector<int64_t> numbers;
  for (table.First(); !table.Eof(); table.Next()) numbers.push_back(table.RecNo());
  return numbers;
}

// The message of the KladrError that `action` raises, or "<no error>".
template <class Action>
std::string ErrorOf(Action action) {
  try {
    action();
  } catch (const KladrError& e) {
    return e.what();
  }
  return "<no error>";
}

}  // namespace kladr::test
