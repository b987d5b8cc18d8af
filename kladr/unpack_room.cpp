/*
 * Builds the log message for an archive whose tables do not fit the temporary folder, with the
 * needed size rounded up and the free size rounded down.
 */
#include "kladr/unpack_room.h"

namespace kladr {

std::string ReadableSize(uint64_t bytes, SizeRounding rounding) {
  constexpr uint64_t kMegabyte = uint64_t{1} << 20, kGigabyte = uint64_t{1} << 30;
  const bool gigabytes = bytes >= kGigabyte;
  // The sum below counts tenths of this unit. For example, 20,551,000 bytes is 195.99 tenths of a
  // megabyte, so it reads "19,6 МБ" rounded up and "19,5 МБ" rounded down.
  const uint64_t unit = gigabytes ? kGigabyte : kMegabyte;
  // Tenths of the unit; a size of a table archive stays far from overflowing.
  const uint64_t tenths = (bytes * 10 + (rounding == SizeRounding::kUp ? unit - 1 : 0)) / unit;
  return std::to_string(tenths / 10) + "," + std::to_string(tenths % 10) + (gigabytes ? " ГБ" : " МБ");
}

std::string NoRoomToUnpackMessage(std::string_view archiveName, std::string_view folder, uint64_t need,
                                  uint64_t free, std::string_view variables) {
  // The "\r\n" splits the message into two lines.
  return "недостаточно места для распаковки архива " + std::string(archiveName) + " во временной папке " +
         std::string(folder) + ": нужно " + ReadableSize(need, SizeRounding::kUp) + ", свободно " +
         ReadableSize(free, SizeRounding::kDown) +
         "\r\nосвободите место на этом диске или укажите другую временную папку: " + std::string(variables);
}

}  // namespace kladr
