// The records of one region data file reduced to what a comparison of two
// packages needs: each record's key (its code; for code changes the old and
// the new code) and a 64-bit hash of the whole line, in file order. The lines
// themselves are not kept.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kladr {

struct RecordDifference {
  uint64_t added = 0;    // keys only in the newer file
  uint64_t removed = 0;  // keys only in the older file
  uint64_t changed = 0;  // keys in both whose lines differ
};

// Bounds that no region file of a real package comes near (the largest holds a
// few hundred thousand records of codes up to 19 characters and lines of a few
// hundred bytes), so that a hostile file cannot take the memory.
inline constexpr uint64_t kMaxRegionFileRecords = 16u << 20;
inline constexpr size_t kMaxRecordKeyBytes = 64;
inline constexpr size_t kMaxRecordLineBytes = 64u << 10;

// The bytes one table may take for its keys and rows, counted as the
// containers will hold them once they grow: about a million house records,
// several times a real package's largest region file. Four tables are built
// or handed over at a time (two per package) and the comparison holds files
// waiting for their pair within kMaxHeldKeyBytes, so that a comparison stays
// under 256 MB whatever the packages hold.
inline constexpr uint64_t kMaxRecordKeyTableBytes = 48u << 20;
inline constexpr uint64_t kMaxHeldKeyBytes = 40u << 20;

// Thrown when a table, or the files held for a comparison, would pass their
// bound in bytes: the comparison cannot be finished within its memory.
class KeyMemoryBoundExceeded : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class RecordKeyTable {
 public:
  // `kind` is an index into kRegionFileKinds (package/format/data_files.h).
  explicit RecordKeyTable(int kind);

  // The file's bytes in order, in pieces of any size.
  void Feed(std::string_view bytes);
  // The file is over; returns the problems of its form (one line each, in the
  // log's language, without the file's name), empty when it is sound. A line
  // or key beyond the bounds above, or a record past the most a file can hold,
  // is not kept and is one of them.
  std::vector<std::string> Finish();

  uint64_t Records() const { return rows_.size(); }
  // Bytes held for the keys and hashes.
  uint64_t HeldBytes() const { return keys_.capacity() + rows_.capacity() * sizeof(Row); }

  // Counts what changed from `older` to `newer`. A key that stands several
  // times in a file is matched occurrence by occurrence, in file order. Sorts
  // both tables by key.
  friend RecordDifference CompareRecordKeys(RecordKeyTable& older, RecordKeyTable& newer);

 private:
  struct Row {
    uint64_t hash;
    uint32_t keyAt;
    uint32_t keyLength;
  };
  void AddRecord(std::string_view line);
  std::string_view KeyOf(const Row& row) const { return std::string_view(keys_).substr(row.keyAt, row.keyLength); }
  void SortByKey();

  int firstKeyField_, lastKeyField_, fields_;
  std::string keys_;
  std::vector<Row> rows_;
  std::string partial_;  // a record split between two pieces
  bool inQuotes_ = false;
  bool skipping_ = false;  // the rest of a line too long to keep
  uint64_t lines_ = 0;      // lines read, kept or not
  uint64_t longLines_ = 0, firstLongLine_ = 0;
  uint64_t longKeys_ = 0, firstLongKey_ = 0;
  uint64_t recordsOverLimit_ = 0;
  uint64_t wrongLines_ = 0, firstWrongLine_ = 0;
  int firstWrongFields_ = 0;
};

}  // namespace kladr
