// The room check's words: sizes in МБ and ГБ, never showing the need as less
// than what is free, and what the operator can do.
#include <gtest/gtest.h>

#include <cstdint>

#include "kladr/unpack_room.h"

namespace kladr {
namespace {

constexpr uint64_t kMb = uint64_t{1} << 20, kGb = uint64_t{1} << 30;

TEST(UnpackRoom, SizesReadInMegabytesAndGigabytesToATenth) {
  const struct {
    uint64_t bytes;
    SizeRounding rounding;
    const char* text;
  } cases[] = {
      {0, SizeRounding::kUp, "0,0 МБ"},
      {1, SizeRounding::kUp, "0,1 МБ"},
      {1, SizeRounding::kDown, "0,0 МБ"},
      {kMb, SizeRounding::kUp, "1,0 МБ"},
      {20495596, SizeRounding::kUp, "19,6 МБ"},
      {20495596, SizeRounding::kDown, "19,5 МБ"},
      {kGb - 1, SizeRounding::kDown, "1023,9 МБ"},
      {kGb, SizeRounding::kDown, "1,0 ГБ"},
      {kGb + kGb / 10, SizeRounding::kUp, "1,1 ГБ"},
      {kGb + kGb / 10 + 1, SizeRounding::kUp, "1,2 ГБ"},
      {uint64_t{5} * 4 * kGb, SizeRounding::kUp, "20,0 ГБ"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadableSize(c.bytes, c.rounding), c.text) << c.bytes;
}

TEST(UnpackRoom, TheMessageNamesSizesAndWhatToDo) {
  EXPECT_EQ(NoRoomToUnpackMessage("BASE.7z", "/tmp/kladr-release-1", 20495596 + kMb, kMb,
                                  "переменная окружения TMPDIR"),
            "недостаточно места для распаковки архива BASE.7z во временной папке /tmp/kladr-release-1: "
            "нужно 20,6 МБ, свободно 1,0 МБ\r\n"
            "освободите место на этом диске или укажите другую временную папку: переменная окружения TMPDIR");
  // A need just above what is free never reads as the same figure.
  const std::string close = NoRoomToUnpackMessage("a.zip", "/t", 10 * kMb + 1, 10 * kMb, "TMPDIR");
  EXPECT_NE(close.find("нужно 10,1 МБ, свободно 10,0 МБ"), std::string::npos) << close;
}

}  // namespace
}  // namespace kladr
