/*
 * Reads a package as one gzip member holding a tar archive, without writing anything. ChunkedFile
 * supplies the file in large pieces. ReadGzipHeader consumes the member header byte by byte, and
 * Inflater decodes the raw deflate data after it. Each decoded piece goes straight to TarStream,
 * which splits it into headers, data and padding and calls the visitor's OnEntryStart, OnEntryData
 * and OnEntryEnd in that order. The CRC-32 and length in the trailer are then checked against what
 * was decoded, and any bytes after the trailer are counted. Problems that ReadPackageContainer
 * finds itself are marked as compression problems, except the count of trailing bytes; TarStream's
 * problems are not.
 */
#include "package/check/package_reader.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "base/error.h"
#include "base/platform.h"
#include "package/format/package_names.h"
#include "package/format/tar_layout.h"

namespace kladr {
namespace {

constexpr size_t kChunkSize = 256 * 1024;
constexpr uint64_t kProgressInterval = 8u << 20;

// gzip member header (RFC 1952).
constexpr unsigned char kGzipId1 = 0x1F, kGzipId2 = 0x8B, kGzipDeflate = 8;
constexpr unsigned char kFlagHeaderCrc = 0x02, kFlagExtra = 0x04, kFlagName = 0x08, kFlagComment = 0x10;
constexpr unsigned char kFlagReserved = 0xE0;
constexpr size_t kGzipFixedHeader = 10;
constexpr size_t kGzipTrailer = 8;
// Negative window bits make zlib decode raw deflate without a wrapper, because the gzip header and
// trailer are read here by hand.
constexpr int kRawDeflateWindow = -15;

std::string Hex32(uint32_t value) {
  char text[16];
  // Eight hex digits and the NUL fit easily in 16 bytes.
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// Names as they stand in a header may hold any bytes: shown in ASCII only.
std::string Printable(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    out += (u >= 0x20 && u < 0x7F) ? c : '?';
  }
  return out;
}

// The file read in large pieces, byte by byte or a piece at a time.
class ChunkedFile {
 public:
  bool Open(const std::filesystem::path& path, std::string* reason) {
    try {
      file_.Open(path);
    } catch (const KladrError& e) {
      *reason = e.kind() == ErrorKind::kNotFound ? "файл не найден" : "файл невозможно открыть";
      return false;
    }
    buffer_.resize(kChunkSize);
    return true;
  }
  int64_t Size() const { return file_.Size(); }
  // offset_ is the file position after the last read, so subtracting the bytes not yet used gives
  // how far reading has got. With 262144 bytes read and 100 used: 262144 − 262044 = 100.
  int64_t Consumed() const { return offset_ - static_cast<int64_t>(end_ - pos_); }

  // Makes unread bytes available; false at the end of the file.
  bool Fill() {
    // A new piece is read only when every buffered byte has been used, so no byte is skipped.
    if (pos_ < end_) return true;
    end_ = file_.ReadAt(offset_, buffer_.data(), buffer_.size());
    pos_ = 0;
    offset_ += static_cast<int64_t>(end_);
    // A read that returns no bytes is the end of the file.
    return end_ > 0;
  }
  std::optional<unsigned char> Byte() {
    if (!Fill()) return std::nullopt;
    return buffer_[pos_++];
  }
  unsigned char* Data() { return buffer_.data() + pos_; }
  size_t Available() const { return end_ - pos_; }
  void Consume(size_t count) { pos_ += count; }

 private:
  platform::InputFile file_;
  std::vector<unsigned char> buffer_;
  size_t pos_ = 0, end_ = 0;
  int64_t offset_ = 0;
};

// A tar number: octal digits between leading blanks (or NULs) and a closing
// blank or NUL. Nothing else is accepted.
std::optional<uint64_t> ParseOctalField(const char* field, size_t width) {
  size_t i = 0;
  while (i < width && (field[i] == ' ' || field[i] == '\0')) ++i;
  if (i == width) return std::nullopt;
  uint64_t value = 0;
  size_t digits = 0;
  for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i, ++digits) {
    // Refuses another digit once the value reaches 2^60, so value × 8 + 7 stays below 2^64.
    if (value >> 60) return std::nullopt;
    value = value * 8 + static_cast<uint64_t>(field[i] - '0');
  }
  if (digits == 0) return std::nullopt;
  // Anything after the digits other than blanks and NULs, as in "12a", makes the field invalid.
  for (; i < width; ++i)
    if (field[i] != ' ' && field[i] != '\0') return std::nullopt;
  return value;
}

// Splits the tar stream into entries as its bytes arrive.
class TarStream {
 public:
  // problems_ and entries_ are the summary's own members, so entries counted before a give-up
  // still show in the summary.
  TarStream(PackageEntryVisitor& visitor, std::vector<ContainerProblem>& problems, uint64_t& entries)
      : visitor_(visitor), problems_(problems), entries_(entries) {}

  // Pieces may split a header block anywhere. The block is gathered in block_ across calls.
  void Feed(const unsigned char* data, size_t count) {
    while (count > 0) {
      switch (state_) {
        case State::kHeader: {
          const size_t take = std::min(count, tar::kBlockSize - blockFill_);
          std::memcpy(block_.data() + blockFill_, data, take);
          blockFill_ += take;
          data += take;
          count -= take;
          if (blockFill_ == tar::kBlockSize) {
            blockFill_ = 0;
            HeaderBlock();
          }
          break;
        }
        case State::kData: {
          // Data goes to the visitor uncopied, never beyond the entry's size.
          const size_t take = static_cast<size_t>(std::min<uint64_t>(count, dataLeft_));
          visitor_.OnEntryData(std::string_view(reinterpret_cast<const char*>(data), take));
          data += take;
          count -= take;
          dataLeft_ -= take;
          if (dataLeft_ == 0) EndEntry();
          break;
        }
        case State::kPadding: {
          const size_t take = static_cast<size_t>(std::min<uint64_t>(count, paddingLeft_));
          data += take;
          count -= take;
          paddingLeft_ -= take;
          if (paddingLeft_ == 0) state_ = State::kHeader;
          break;
        }
        case State::kEnd:
          // After the two end blocks the bytes are counted, not parsed.
          bytesAfterEnd_ += count;
          return;
        case State::kBroken:
          return;
      }
    }
  }

  // Reading on would only list entries no package holds.
  bool GaveUp() const { return gaveUp_; }

  // The tar stream is over.
  void Finish() {
    switch (state_) {
      case State::kEnd:
        if (bytesAfterEnd_ > 0)
          Problem("", "после двух пустых блоков конца архива tar есть ещё " + std::to_string(bytesAfterEnd_) +
                          " байт");
        break;
      case State::kHeader:
        // A partial block after entries is a cut-off header. No zero block, or no entry at all,
        // means the end marker is missing. Otherwise exactly one zero block was seen, since two
        // would have set kEnd.
        if (blockFill_ > 0 || zeroBlocks_ == 0 || entries_ == 0) {
          if (blockFill_ > 0 && entries_ > 0)
            Problem(current_, "архив tar обрывается в заголовке следующей записи");
          else
            Problem("", "архив tar не заканчивается двумя пустыми блоками");
        } else {
          Problem("", "архив tar заканчивается одним пустым блоком вместо двух");
        }
        break;
      case State::kData:
      case State::kPadding:
        Problem(current_, "архив tar обрывается внутри данных записи");
        break;
      // The give-up or the bad size field was reported when it happened.
      case State::kBroken:
        break;
    }
  }

 private:
  enum class State { kHeader, kData, kPadding, kEnd, kBroken };

  void Problem(const std::string& entry, const std::string& text) { problems_.push_back({entry, text, false}); }

  void HeaderBlock() {
    const char* h = block_.data();
    // An all-zero block counts toward the end marker. A header after it is reported as out of
    // place.
    if (std::all_of(block_.begin(), block_.end(), [](char c) { return c == '\0'; })) {
      if (++zeroBlocks_ == tar::kEndBlocks) state_ = State::kEnd;
      return;
    }
    // Tested before counting, so at most kMaxPackageEntries entries reach the visitor.
    if (entries_ >= kMaxPackageEntries) {
      // A package never holds more; a file that does is not one, however long it goes on.
      Problem("", "в архиве больше " + std::to_string(kMaxPackageEntries) +
                      " записей, столько пакет не содержит; дальше архив не читается");
      state_ = State::kBroken;
      gaveUp_ = true;
      return;
    }
    PackageEntryHeader header;
    // The name runs to the first NUL within its field and is shown in printable ASCII.
    header.name = Printable(std::string_view(h + tar::kNameOffset, strnlen(h + tar::kNameOffset, tar::kNameWidth)));
    if (zeroBlocks_ > 0) Problem(header.name, "перед заголовком записи стоит пустой блок конца архива");
    zeroBlocks_ = 0;
    current_ = header.name;

    uint64_t sum = 0;
    // The checksum sums every header byte with the checksum field counted as blanks, as tar
    // defines it.
    for (size_t i = 0; i < tar::kBlockSize; ++i) {
      const bool inChecksum = i >= tar::kChksumOffset && i < tar::kChksumOffset + tar::kTerminatedWidth;
      sum += inChecksum ? ' ' : static_cast<unsigned char>(h[i]);
    }
    const std::optional<uint64_t> stored = ParseOctalField(h + tar::kChksumOffset, tar::kTerminatedWidth);
    // A checksum problem is reported, but reading goes on while the size field can still be read.
    if (!stored) {
      Problem(header.name, "поле контрольной суммы заголовка испорчено");
    } else if (*stored != sum) {
      Problem(header.name, "контрольная сумма заголовка не совпадает: записано " + std::to_string(*stored) +
                               ", вычислено " + std::to_string(sum));
    }

    const std::optional<uint64_t> size = ParseOctalField(h + tar::kSizeOffset, tar::kPlainWidth);
    if (!size) {
      // Without the size the next header cannot be found.
      Problem(header.name, "поле размера в заголовке испорчено; дальше архив не читается");
      state_ = State::kBroken;
      return;
    }
    header.size = *size;
    header.typeFlag = h[tar::kTypeFlagOffset];
    ++entries_;
    // A directory's stated size is set to 0, so its next header is looked for right after this
    // one.
    if (header.typeFlag == tar::kTypeDirectory && header.size != 0) {
      Problem(header.name, "у папки указан размер " + std::to_string(header.size) + " байт");
      header.size = 0;
    }
    visitor_.OnEntryStart(header);
    dataLeft_ = header.size;
    // Padding rounds the data up to whole blocks. With a 512-byte block, a size of 700 leaves 188,
    // so 324 bytes pad it. A multiple of the block gets 0 thanks to the outer modulo.
    paddingLeft_ = (tar::kBlockSize - header.size % tar::kBlockSize) % tar::kBlockSize;
    // An empty entry ends at once, with OnEntryStart followed directly by OnEntryEnd.
    if (dataLeft_ == 0) {
      EndEntry();
    } else {
      state_ = State::kData;
    }
  }

  void EndEntry() {
    visitor_.OnEntryEnd();
    state_ = paddingLeft_ > 0 ? State::kPadding : State::kHeader;
  }

  PackageEntryVisitor& visitor_;
  std::vector<ContainerProblem>& problems_;
  uint64_t& entries_;
  std::array<char, tar::kBlockSize> block_{};
  size_t blockFill_ = 0;
  size_t zeroBlocks_ = 0;
  uint64_t dataLeft_ = 0, paddingLeft_ = 0, bytesAfterEnd_ = 0;
  std::string current_;
  State state_ = State::kHeader;
  bool gaveUp_ = false;
};

class Inflater {
 public:
  Inflater() {
    // A failed init is raised as bad_alloc.
    if (inflateInit2(&stream_, kRawDeflateWindow) != Z_OK) throw std::bad_alloc();
  }
  ~Inflater() { inflateEnd(&stream_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  z_stream& operator*() { return stream_; }

 private:
  z_stream stream_{};
};

// Reads the gzip member header; false (with the problem) when it is not one.
bool ReadGzipHeader(ChunkedFile& file, std::string* problem) {
  std::string header;
  // Every header byte is kept in `header`, which the optional header CRC covers.
  auto next = [&](unsigned char* byte) {
    const std::optional<unsigned char> b = file.Byte();
    if (!b) return false;
    header += static_cast<char>(*b);
    *byte = *b;
    return true;
  };
  constexpr const char* kNotGzip = "это не файл gzip (нет подписи 1F 8B в начале)";
  // A short file is cut off in the header only when it begins as gzip does.
  const auto beginsAsGzip = [&header] {
    // Only called with at least one byte read. With a single byte, only the first ID byte is
    // tested.
    return static_cast<unsigned char>(header[0]) == kGzipId1 &&
           (header.size() < 2 || static_cast<unsigned char>(header[1]) == kGzipId2);
  };
  unsigned char fixed[kGzipFixedHeader];
  for (unsigned char& b : fixed) {
    if (!next(&b)) {
      *problem = header.empty() ? "файл пуст" : beginsAsGzip() ? "файл обрывается в заголовке gzip" : kNotGzip;
      return false;
    }
  }
  if (fixed[0] != kGzipId1 || fixed[1] != kGzipId2) {
    *problem = kNotGzip;
    return false;
  }
  if (fixed[2] != kGzipDeflate) {
    *problem = "заголовок gzip указывает неизвестный метод сжатия " + std::to_string(fixed[2]);
    return false;
  }
  const unsigned char flags = fixed[3];
  if (flags & kFlagReserved) {
    *problem = "в заголовке gzip установлены зарезервированные флаги";
    return false;
  }
  unsigned char b;
  if (flags & kFlagExtra) {
    unsigned char lo, hi;
    // The comma expression stores the problem and returns false.
    if (!next(&lo) || !next(&hi)) return *problem = "файл обрывается в заголовке gzip", false;
    // The extra field is a little-endian length followed by that many bytes, all skipped.
    for (unsigned length = lo | (hi << 8); length > 0; --length)
      if (!next(&b)) return *problem = "файл обрывается в заголовке gzip", false;
  }
  // The name and the comment are each NUL-terminated, in that order, and skipped.
  for (const unsigned char flag : {kFlagName, kFlagComment}) {
    if (!(flags & flag)) continue;
    do {
      if (!next(&b)) return *problem = "файл обрывается в заголовке gzip", false;
    } while (b != 0);
  }
  if (flags & kFlagHeaderCrc) {
    // The header CRC is the low 16 bits of the CRC-32 of all header bytes before it, which
    // `header` holds.
    const uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(header.data()), static_cast<uInt>(header.size()));
    unsigned char lo, hi;
    if (!next(&lo) || !next(&hi)) return *problem = "файл обрывается в заголовке gzip", false;
    if (static_cast<uint32_t>(lo | (hi << 8)) != (crc & 0xFFFFu)) return *problem = "контрольная сумма заголовка gzip не совпадает", false;
  }
  return true;
}

}  // namespace

ContainerSummary ReadPackageContainer(const std::filesystem::path& path, PackageEntryVisitor& visitor,
                                      const std::function<void(uint64_t, uint64_t)>& progress) {
  ContainerSummary summary;
  auto problem = [&summary](const std::string& text) { summary.problems.push_back({"", text, true}); };

  ChunkedFile file;
  std::string reason;
  try {
    if (!file.Open(path, &reason)) {
      problem(reason);
      return summary;
    }
    if (!ReadGzipHeader(file, &reason)) {
      problem(reason);
      return summary;
    }

    // TarStream appends straight to summary.problems and summary.entries.
    TarStream tar(visitor, summary.problems, summary.entries);
    Inflater inflater;
    z_stream& zs = *inflater;
    std::vector<unsigned char> out(kChunkSize);
    // crc32 with no data gives the starting value.
    uint32_t crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
    uint64_t nextProgress = kProgressInterval;
    bool ended = false;
    while (!ended) {
      // The input ran out before the deflate stream ended.
      if (!file.Fill()) {
        problem("файл обрывается: сжатые данные не закончены (файл обрезан или повреждён)");
        return summary;
      }
      // zlib reads straight from ChunkedFile's buffer. The used part is consumed only after the
      // inner loop.
      zs.next_in = file.Data();
      zs.avail_in = static_cast<uInt>(file.Available());
      do {
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        const int status = inflate(&zs, Z_NO_FLUSH);
        const size_t produced = out.size() - zs.avail_out;
        if (produced > 0) {
          crc = static_cast<uint32_t>(crc32(crc, out.data(), static_cast<uInt>(produced)));
          summary.uncompressedBytes += produced;
          tar.Feed(out.data(), produced);
          // Once TarStream gives up, reading stops and the trailer is not checked.
          if (tar.GaveUp()) {
            summary.compressedBytes = static_cast<uint64_t>(file.Consumed());
            return summary;
          }
        }
        // Input left over at the stream's end is the trailer. It is not consumed here and is read
        // below with Byte().
        if (status == Z_STREAM_END) {
          ended = true;
          break;
        }
        if (status == Z_MEM_ERROR) throw std::bad_alloc();
        if (status == Z_DATA_ERROR || status == Z_NEED_DICT || status == Z_STREAM_ERROR) {
          // The fault's position is the bytes consumed before this piece plus those inflate took
          // from it.
          const uint64_t at = static_cast<uint64_t>(file.Consumed()) + (file.Available() - zs.avail_in);
          problem(std::string("сжатые данные повреждены около байта ") + std::to_string(at) + " (" +
                  (zs.msg ? zs.msg : "deflate") + ")");
          return summary;
        }
      } while (zs.avail_out == 0 || zs.avail_in > 0);
      file.Consume(file.Available() - zs.avail_in);
      // Progress is reported at most once per kProgressInterval of compressed input.
      if (progress && static_cast<uint64_t>(file.Consumed()) >= nextProgress) {
        progress(static_cast<uint64_t>(file.Consumed()), static_cast<uint64_t>(file.Size()));
        nextProgress = static_cast<uint64_t>(file.Consumed()) + kProgressInterval;
      }
    }

    unsigned char trailer[kGzipTrailer];
    for (unsigned char& b : trailer) {
      const std::optional<unsigned char> byte = file.Byte();
      if (!byte) {
        problem("файл обрывается: нет контрольной суммы CRC-32 и длины в конце (файл обрезан)");
        return summary;
      }
      b = *byte;
    }
    auto le32 = [](const unsigned char* p) {
      return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
             static_cast<uint32_t>(p[3]) << 24;
    };
    // Both trailer fields are little-endian: the CRC-32 first, then the length.
    const uint32_t storedCrc = le32(trailer), storedLength = le32(trailer + 4);
    if (storedCrc != crc) {
      problem("контрольная сумма CRC-32 распакованных данных не совпадает: записано " + Hex32(storedCrc) +
              ", вычислено " + Hex32(crc) + " (сжатые данные повреждены)");
    }
    // The stored length is the decoded length modulo 2^32, hence the cast.
    if (storedLength != static_cast<uint32_t>(summary.uncompressedBytes)) {
      problem("длина распакованных данных не совпадает: записано " + std::to_string(storedLength) +
              ", распаковано " + std::to_string(summary.uncompressedBytes));
    }
    uint64_t extra = 0;
    // Everything after the trailer is counted and reported as one problem that is not marked as
    // compression.
    while (file.Fill()) {
      extra += file.Available();
      file.Consume(file.Available());
    }
    if (extra > 0)
      summary.problems.push_back({"", "после конца сжатых данных есть ещё " + std::to_string(extra) + " байт", false});
    summary.compressedBytes = static_cast<uint64_t>(file.Consumed());
    // A broken stream already explains whatever the tar check would add.
    if (!summary.CompressionBroken()) tar.Finish();
  } catch (const KladrError& e) {
    // A file error during reading becomes a compression problem with the error's text.
    problem(e.what());
  }
  return summary;
}

}  // namespace kladr
