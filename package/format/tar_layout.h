// The byte layout of the package's tar blocks: one place for the writer and
// the package check. The layout is the ustar one, with the package's own
// number formats (spaces for leading zeros) and the magic "ustar" padded with
// spaces; no prefix field is used.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kladr::tar {

inline constexpr size_t kBlockSize = 512;
inline constexpr size_t kEndBlocks = 2;  // two all-NUL blocks end the archive

// Field offsets and widths inside the header block.
inline constexpr size_t kNameOffset = 0, kNameWidth = 100;
inline constexpr size_t kModeOffset = 100;
inline constexpr size_t kUidOffset = 108;
inline constexpr size_t kGidOffset = 116;
inline constexpr size_t kSizeOffset = 124;
inline constexpr size_t kMtimeOffset = 136;
inline constexpr size_t kChksumOffset = 148;
inline constexpr size_t kTypeFlagOffset = 156;
inline constexpr size_t kMagicOffset = 257, kMagicWidth = 8;
inline constexpr size_t kDevMajorOffset = 329;
inline constexpr size_t kDevMinorOffset = 337;
inline constexpr size_t kChecksummedBytes = 345;  // bytes 0..344; the rest stays NUL

inline constexpr size_t kTerminatedWidth = 8;  // mode, uid, gid, chksum, devmajor, devminor
inline constexpr size_t kPlainWidth = 12;      // size, mtime

// "ustar" followed by spaces up to the 8 bytes of magic and version, no NUL.
inline constexpr char kMagic[] = "ustar   ";

inline constexpr char kTypeFile = '0';
inline constexpr char kTypeDirectory = '5';

// All nine permission bits; the file type never adds to the mode.
inline constexpr uint64_t kEntryMode = 0777;
inline constexpr uint64_t kOwnerId = 0;
inline constexpr uint64_t kDeviceNumber = 0;

}  // namespace kladr::tar
