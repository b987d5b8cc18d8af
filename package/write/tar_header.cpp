// The tar header block of the package, byte by byte (offsets in tar_layout.h):
// long names are cut at 100 bytes.
#include <algorithm>
#include <cstdint>
#include <string>

#include "base/error.h"
#include "package/format/tar_layout.h"
#include "package/write/tar_writer.h"

namespace kladr {

using namespace tar;

namespace {

// The value's lowest 3*(width-1) bits as width-1 octal digits, leading zeros
// turned into spaces (the last digit always stays), then one space.
void PutPlainOctal(char* field, size_t width, uint64_t value) {
  const size_t digits = width - 1;
  for (size_t i = digits; i-- > 0;) {
    field[i] = static_cast<char>('0' + (value & 7));
    value >>= 3;
  }
  for (size_t i = 0; i + 2 < width && field[i] == '0'; ++i) field[i] = ' ';
  field[width - 1] = ' ';
}

// Plain octal of one byte less, then a NUL.
void PutTerminatedOctal(char* field, size_t width, uint64_t value) {
  PutPlainOctal(field, width - 1, value);
  field[width - 1] = '\0';
}

}  // namespace

std::string BuildTarHeader(const std::string& name, int64_t size, int64_t timeStamp, char typeFlag) {
  // Eleven octal digits hold sizes below 8 GiB; a larger size must not wrap
  // into a header that reads back as another size.
  constexpr int64_t kSizeLimit = int64_t{1} << (3 * (kPlainWidth - 1));
  if (size < 0 || size >= kSizeLimit)
    throw KladrError(ErrorKind::kPackageWrite,
                     "запись " + name + " размером " + std::to_string(size) + " байт не помещается в архив tar");
  std::string block(kBlockSize, '\0');
  char* h = block.data();

  std::copy_n(name.data(), std::min(name.size(), kNameWidth), h + kNameOffset);
  PutTerminatedOctal(h + kModeOffset, kTerminatedWidth, kEntryMode);
  PutTerminatedOctal(h + kUidOffset, kTerminatedWidth, kOwnerId);
  PutTerminatedOctal(h + kGidOffset, kTerminatedWidth, kOwnerId);
  PutPlainOctal(h + kSizeOffset, kPlainWidth, static_cast<uint64_t>(size));
  PutPlainOctal(h + kMtimeOffset, kPlainWidth, static_cast<uint64_t>(timeStamp));
  h[kTypeFlagOffset] = typeFlag;
  // "ustar" followed by spaces up to the 8 bytes of magic and version, no NUL.
  std::copy_n(kMagic, kMagicWidth, h + kMagicOffset);
  PutTerminatedOctal(h + kDevMajorOffset, kTerminatedWidth, kDeviceNumber);
  PutTerminatedOctal(h + kDevMinorOffset, kTerminatedWidth, kDeviceNumber);

  std::fill_n(h + kChksumOffset, kTerminatedWidth, ' ');
  uint64_t sum = 0;
  for (size_t i = 0; i < kChecksummedBytes; ++i) sum += static_cast<unsigned char>(h[i]);
  PutTerminatedOctal(h + kChksumOffset, kTerminatedWidth, sum);
  return block;
}

}  // namespace kladr
