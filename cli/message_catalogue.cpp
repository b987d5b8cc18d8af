/*
 * Parses a compiled gettext catalogue into a map of string views that point into the given bytes,
 * so those bytes must outlive the catalogue. Read checks the header, takes the byte order from the
 * magic word, checks that both string tables fit, then stores each original and translation pair.
 * Find looks a text up and returns an empty view when it is absent.
 */
#include "cli/message_catalogue.h"

#include <cstdint>

namespace kladr::cli {
namespace {

constexpr uint32_t kMagic = 0x950412de;
constexpr uint32_t kMagicSwapped = 0xde120495;

// Reads the 32-bit word at `at`, taking the first byte as most significant when bigEndian,
// otherwise the last. For example, bytes 01 02 03 04 give 0x04030201 little-endian. Callers have
// already checked that the four bytes lie inside `bytes`.
uint32_t Word(std::string_view bytes, size_t at, bool bigEndian) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) {
    const uint32_t byte = static_cast<unsigned char>(bytes[at + (bigEndian ? i : 3 - i)]);
    value = (value << 8) | byte;
  }
  return value;
}

}  // namespace

std::optional<MessageCatalogue> MessageCatalogue::Read(std::string_view bytes) {
  if (bytes.size() < 20) return std::nullopt;
  // The magic is always read little-endian first. A big-endian file then shows the swapped value,
  // and that value sets the order for every later word.
  const uint32_t magic = Word(bytes, 0, false);
  if (magic != kMagic && magic != kMagicSwapped) return std::nullopt;
  const bool bigEndian = magic == kMagicSwapped;
  if (Word(bytes, 4, bigEndian) >> 16 != 0) return std::nullopt;  // a major revision this reader does not know
  const uint64_t count = Word(bytes, 8, bigEndian);
  const uint64_t originals = Word(bytes, 12, bigEndian);
  const uint64_t translations = Word(bytes, 16, bigEndian);
  // Both tables of `count` 8-byte entries must end inside the bytes. The sums are 64-bit, so
  // 32-bit header words cannot overflow them.
  if (originals + count * 8 > bytes.size() || translations + count * 8 > bytes.size()) return std::nullopt;
  // Each text is a length and an offset; a NUL follows it in the file.
  auto text = [&](uint64_t table, uint64_t index, std::string_view* out) {
    const uint64_t length = Word(bytes, table + index * 8, bigEndian);
    const uint64_t offset = Word(bytes, table + index * 8 + 4, bigEndian);
    // Using >= keeps the byte after the text inside the file for its NUL. For example, offset 10
    // and length 5 need at least 16 bytes.
    if (offset + length >= bytes.size()) return false;
    *out = bytes.substr(offset, length);
    return true;
  };
  MessageCatalogue catalogue;
  for (uint64_t i = 0; i < count; ++i) {
    std::string_view original, translation;
    // One entry out of range rejects the whole catalogue; no partial catalogue is kept. Among
    // duplicate originals, emplace keeps the first.
    if (!text(originals, i, &original) || !text(translations, i, &translation)) return std::nullopt;
    // The empty original holds the catalogue's header, not a text.
    if (!original.empty() && !translation.empty()) catalogue.translations_.emplace(original, translation);
  }
  return catalogue;
}

std::string_view MessageCatalogue::Find(std::string_view original) const {
  const auto found = translations_.find(original);
  return found == translations_.end() ? std::string_view() : found->second;
}

}  // namespace kladr::cli
