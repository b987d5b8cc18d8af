// What the log says when an archive's tables do not fit into the temporary
// folder: sizes an operator reads at a glance, and what to do about it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kladr {

// A size in megabytes, or gigabytes from 1 GiB on, to a tenth with a decimal
// comma ("19,6 МБ", "4,1 ГБ"); rounded up or down as asked, so that what is
// needed never reads as less than what is free.
enum class SizeRounding { kUp, kDown };
std::string ReadableSize(uint64_t bytes, SizeRounding rounding);

// The message for `need` bytes (the margin included) where `free` are free.
// `variables` names the environment variables that choose the temporary folder.
std::string NoRoomToUnpackMessage(std::string_view archiveName, std::string_view folder, uint64_t need,
                                  uint64_t free, std::string_view variables);

}  // namespace kladr
