#include "kladr/dbf_file.h"

#include <algorithm>
#include <cstring>

#include "base/error.h"
#include "base/platform_errors.h"

namespace kladr {
namespace {

constexpr size_t kFileHeaderSize = 32;
constexpr int64_t kBufferBytes = 512 * 1024;  // the largest window read at once
constexpr int64_t kFirstWindowBytes = 8 * 1024;  // window after a jump; grows while reading on

[[noreturn]] void ThrowInvalid() { throw KladrError(ErrorKind::kTable, "Invalid DBF file."); }

int U16At(const unsigned char* p) { return p[0] | (p[1] << 8); }

int64_t U32At(const unsigned char* p) {
  return static_cast<int64_t>(p[0]) | (static_cast<int64_t>(p[1]) << 8) | (static_cast<int64_t>(p[2]) << 16) |
         (static_cast<int64_t>(p[3]) << 24);
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Table level from the version byte and the language driver byte; 0 when not accepted.
int LevelOf(unsigned char version, unsigned char languageDriver) {
  switch (version & 7) {
    case 3: return languageDriver == 0 ? 3 : 4;
    case 2:
    case 5: return 25;
    case 4: return 7;
    default: return (version == 0x30 || version == 0x31) ? 25 : 0;
  }
}

bool IsAcceptedType(unsigned char type) {
  switch (type) {
    case 'C': case 0x91:
    case 'N': case 'F': case 'D': case 'L': case 'M': case 'I': case 'O':
    case 0x40: case 'T': case 'B': case 'G': case 'Y': case '0':
      return true;
    default:
      return false;
  }
}

// Where the descriptors lie: level 7 has a longer header and longer descriptors.
struct DescriptorLayout {
  size_t first;       // offset of the first descriptor
  size_t size;        // bytes per descriptor
  size_t nameLength;  // bytes of the name area
  size_t typeAt;      // offsets inside a descriptor
  size_t lengthAt;
  size_t decimalsAt;
};

constexpr DescriptorLayout kLayoutIII = {32, 32, 11, 11, 16, 17};
constexpr DescriptorLayout kLayoutVII = {68, 48, 32, 32, 33, 34};

}  // namespace

DbfFile::DbfFile(const std::filesystem::path& path) : path_(path) {
  const std::string shown = platform::PathToUtf8(path);
  try {
    file_.Open(path);
  } catch (const KladrError& e) {
    if (e.kind() == ErrorKind::kNotFound) throw KladrError(ErrorKind::kTable, "Open: file not found: \"" + shown + "\".");
    throw KladrError(ErrorKind::kTable, "Unable to open file \"" + shown + "\"");
  }
  ReadHeader();
}

void DbfFile::ReadHeader() {
  unsigned char head[kFileHeaderSize] = {};
  if (file_.Size() < static_cast<int64_t>(kFileHeaderSize) ||
      file_.ReadAt(0, head, kFileHeaderSize) < kFileHeaderSize)
    ThrowInvalid();

  headerRecordCount_ = U32At(head + 4);
  languageDriverId_ = head[29];
  tableLevel_ = LevelOf(head[0], head[29]);
  if (tableLevel_ == 0) ThrowInvalid();

  headerLength_ = U16At(head + 8);
  recordLength_ = U16At(head + 10);
  if (headerLength_ == 0 || recordLength_ == 0) return;  // opens with no fields and no records

  // Records start at the header length: it must lie inside the file.
  if (headerLength_ > file_.Size()) ThrowInvalid();

  std::vector<unsigned char> header(static_cast<size_t>(headerLength_));
  if (file_.ReadAt(0, header.data(), static_cast<size_t>(headerLength_)) < static_cast<size_t>(headerLength_))
    ThrowInvalid();
  ReadFieldDescriptors(header);

  physicalRecordCount_ = (file_.Size() - headerLength_) / recordLength_;
  if (physicalRecordCount_ > 0) {
    bufferCapacity_ = std::clamp<int64_t>(kBufferBytes / recordLength_, 1, physicalRecordCount_);
    buffer_ = std::make_unique<char[]>(static_cast<size_t>(bufferCapacity_ * recordLength_));
  }
}

void DbfFile::ReadFieldDescriptors(const std::vector<unsigned char>& header) {
  const DescriptorLayout& layout = tableLevel_ == 7 ? kLayoutVII : kLayoutIII;
  const size_t headerLength = static_cast<size_t>(headerLength_);
  const size_t maxCount = headerLength > layout.first ? (headerLength - layout.first) / layout.size : 0;

  int64_t offset = 1;  // byte 0 of a record is the deletion flag
  for (size_t i = 0; i < maxCount; ++i) {
    const unsigned char* d = header.data() + layout.first + i * layout.size;

    DbfField field;
    const auto* nameEnd = std::find(d, d + layout.nameLength, 0);
    for (const auto* p = d; p != nameEnd; ++p) field.name += AsciiUpper(static_cast<char>(*p));
    const auto type = static_cast<unsigned char>(AsciiUpper(static_cast<char>(d[layout.typeAt])));
    if (field.name.empty() || !IsAcceptedType(type)) ThrowInvalid();

    field.type = static_cast<char>(type);
    field.size = d[layout.lengthAt];
    field.precision = d[layout.decimalsAt];
    if (tableLevel_ == 25 && type == 'C') {  // long character fields keep the high byte in the decimals
      field.size += 256 * field.precision;
      field.precision = 0;
    }
    field.offset = static_cast<int>(offset);
    offset += field.size;
    // A field reaching past the record would be read from the next record or past the file.
    if (offset > recordLength_) ThrowInvalid();
    fields_.push_back(std::move(field));

    const size_t next = layout.first + (i + 1) * layout.size;
    if (next < headerLength && header[next] == 0x0D) break;
  }
}

const char* DbfFile::Fill(int64_t n) {
  const int64_t firstWindow = std::clamp<int64_t>(kFirstWindowBytes / recordLength_, 1, bufferCapacity_);
  const int64_t bufferEnd = bufferFirst_ + bufferCount_;
  // Reading on from where the window ended (or close to it) widens the window;
  // a jump elsewhere starts small again, so scattered positioning stays cheap.
  if (bufferCount_ > 0 && n >= bufferEnd && n < bufferEnd + readWindow_)
    readWindow_ = std::min(readWindow_ * 4, bufferCapacity_);
  else
    readWindow_ = firstWindow;

  int64_t count = std::min(readWindow_, physicalRecordCount_ - n + 1);
  const size_t bytes = static_cast<size_t>(count * recordLength_);
  const size_t got = file_.ReadAt(headerLength_ + (n - 1) * recordLength_, buffer_.get(), bytes);
  if (got < bytes) {
    // The file got shorter while open: hand out only what was really read.
    count = static_cast<int64_t>(got) / recordLength_;
    if (count == 0) {
      bufferCount_ = 0;
      platform::ThrowReadError(path_, "неожиданный конец файла");
    }
  }
  bufferFirst_ = n;
  bufferCount_ = count;
  return buffer_.get();
}

}  // namespace kladr
