#include "package/compare/record_key_table.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "package/format/data_files.h"

namespace kladr {
namespace {

// MurmurHash64A: a well-mixed 64-bit hash, eight bytes at a step, the same on
// every platform.
uint64_t Hash64(std::string_view bytes) {
  constexpr uint64_t m = 0xc6a4a7935bd1e995ULL;
  constexpr int r = 47;
  const size_t n = bytes.size();
  uint64_t h = 0x9747b28c51ed1e2bULL ^ (n * m);
  const char* p = bytes.data();
  const char* end = p + (n & ~size_t{7});
  for (; p != end; p += 8) {
    uint64_t k;
    std::memcpy(&k, p, 8);
    k *= m;
    k ^= k >> r;
    k *= m;
    h ^= k;
    h *= m;
  }
  const size_t tail = n & 7;
  if (tail) {
    uint64_t k = 0;
    for (size_t i = 0; i < tail; ++i) k |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    h ^= k;
    h *= m;
  }
  h ^= h >> r;
  h *= m;
  h ^= h >> r;
  return h;
}

// Where the record that starts at p ends (the index of its LF), or npos when
// the piece ends first. `inQuotes` carries the quoting state across pieces: a
// doubled quote toggles it twice, so a LF inside quotes never ends a record.
size_t FindRecordEnd(const char* p, size_t n, bool& inQuotes) {
  if (!inQuotes) {
    const void* lf = std::memchr(p, '\n', n);
    const size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - p) : n;
    if (!std::memchr(p, '"', end)) return lf ? end : std::string_view::npos;
  }
  for (size_t i = 0; i < n; ++i) {
    if (p[i] == '"') {
      inQuotes = !inQuotes;
    } else if (p[i] == '\n' && !inQuotes) {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

RecordKeyTable::RecordKeyTable(int kind)
    : firstKeyField_(kRegionFileKinds[kind].firstKey),
      lastKeyField_(kRegionFileKinds[kind].lastKey),
      fields_(kRegionFileKinds[kind].ColumnCount()) {}

void RecordKeyTable::Feed(std::string_view bytes) {
  const char* p = bytes.data();
  size_t pos = 0;
  while (pos < bytes.size()) {
    const size_t end = FindRecordEnd(p + pos, bytes.size() - pos, inQuotes_);
    const size_t take = end == std::string_view::npos ? bytes.size() - pos : end;
    if (!skipping_ && partial_.size() + take > kMaxRecordLineBytes) {
      skipping_ = true;
      partial_.clear();
      if (longLines_++ == 0) firstLongLine_ = lines_ + 1;
    }
    if (end == std::string_view::npos) {
      if (!skipping_) partial_.append(p + pos, take);
      return;
    }
    if (skipping_) {
      skipping_ = false;
      ++lines_;
    } else if (partial_.empty()) {
      AddRecord(std::string_view(p + pos, end));
    } else {
      partial_.append(p + pos, end);
      AddRecord(partial_);
      partial_.clear();
    }
    pos += end + 1;
  }
}

void RecordKeyTable::AddRecord(std::string_view line) {
  // The key runs from the start of its first field to the end of its last, as
  // stored: the writer quotes a field only when it must, so equal texts are
  // equal values.
  size_t keyStart = 0, keyEnd = line.size();
  int field = 0;
  bool quoted = false;
  const bool plain = !std::memchr(line.data(), '"', line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (!plain && c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      if (field == lastKeyField_) keyEnd = i;
      ++field;
      if (field == firstKeyField_) keyStart = i + 1;
    }
  }
  if (field < lastKeyField_) keyEnd = line.size();
  if (field < firstKeyField_) keyStart = keyEnd;
  if (field + 1 != fields_ && wrongLines_++ == 0) {
    firstWrongLine_ = lines_ + 1;
    firstWrongFields_ = field + 1;
  }
  const std::string_view key = line.substr(keyStart, keyEnd - keyStart);
  ++lines_;
  if (key.size() > kMaxRecordKeyBytes) {
    if (longKeys_++ == 0) firstLongKey_ = lines_;
    return;
  }
  if (rows_.size() >= kMaxRegionFileRecords) {
    ++recordsOverLimit_;
    return;
  }
  // What the containers will hold after this record, growth included (both
  // double their room when full, and hold the old room while they move).
  const uint64_t rowRoom = rows_.size() < rows_.capacity() ? rows_.capacity() : std::max<size_t>(rows_.capacity() * 2, 16);
  const uint64_t keyRoom =
      keys_.size() + key.size() <= keys_.capacity() ? keys_.capacity() : std::max(keys_.capacity() * 2, keys_.size() + key.size());
  if (rowRoom * sizeof(Row) + keyRoom > kMaxRecordKeyTableBytes) {
    throw KeyMemoryBoundExceeded("файл региона больше, чем сравнение может удержать в памяти (" +
                                 std::to_string(kMaxRecordKeyTableBytes >> 20) + " МиБ ключей)");
  }
  rows_.push_back({Hash64(line), static_cast<uint32_t>(keys_.size()), static_cast<uint32_t>(key.size())});
  keys_.append(key);
}

std::vector<std::string> RecordKeyTable::Finish() {
  std::vector<std::string> problems;
  if (inQuotes_) {
    problems.push_back("файл обрывается внутри поля в кавычках");
  } else if (!partial_.empty()) {
    problems.push_back("последняя строка не заканчивается переводом строки");
  }
  partial_.clear();
  partial_.shrink_to_fit();
  if (longLines_ > 0)
    problems.push_back("строка " + std::to_string(firstLongLine_) + ": длиннее " +
                       std::to_string(kMaxRecordLineBytes) + " байт (всего таких строк " + std::to_string(longLines_) +
                       ")");
  if (longKeys_ > 0)
    problems.push_back("строка " + std::to_string(firstLongKey_) + ": код длиннее " +
                       std::to_string(kMaxRecordKeyBytes) + " байт (всего таких строк " + std::to_string(longKeys_) +
                       ")");
  if (recordsOverLimit_ > 0)
    problems.push_back("записей больше " + std::to_string(kMaxRegionFileRecords) +
                       ", столько файл региона не содержит");
  if (wrongLines_ > 0) {
    std::string text = "строка " + std::to_string(firstWrongLine_) + ": полей " + std::to_string(firstWrongFields_) +
                       " вместо " + std::to_string(fields_);
    if (wrongLines_ > 1) text += " (всего таких строк " + std::to_string(wrongLines_) + ")";
    problems.push_back(text);
  }
  return problems;
}

void RecordKeyTable::SortByKey() {
  const auto byKey = [this](const Row& a, const Row& b) { return KeyOf(a) < KeyOf(b); };
  // The classifier's tables come sorted by code, and so do the files.
  if (!std::is_sorted(rows_.begin(), rows_.end(), byKey)) std::stable_sort(rows_.begin(), rows_.end(), byKey);
}

RecordDifference CompareRecordKeys(RecordKeyTable& older, RecordKeyTable& newer) {
  older.SortByKey();
  newer.SortByKey();
  RecordDifference difference;
  size_t i = 0, j = 0;
  const size_t oldCount = older.rows_.size(), newCount = newer.rows_.size();
  while (i < oldCount && j < newCount) {
    const RecordKeyTable::Row& a = older.rows_[i];
    const RecordKeyTable::Row& b = newer.rows_[j];
    const int order = older.KeyOf(a).compare(newer.KeyOf(b));
    if (order < 0) {
      ++difference.removed;
      ++i;
    } else if (order > 0) {
      ++difference.added;
      ++j;
    } else {
      if (a.hash != b.hash) ++difference.changed;
      ++i;
      ++j;
    }
  }
  difference.removed += oldCount - i;
  difference.added += newCount - j;
  return difference;
}

}  // namespace kladr
