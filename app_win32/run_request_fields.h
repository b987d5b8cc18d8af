// The run request from what the window's fields hold: the two folder texts and
// the update moment (the date picker's date, the hour, minute and second fields).
// The folder texts are taken as pasted paths (PathFromPastedText).
#pragma once

#include <string>
#include <string_view>

#include "run/run_conversion.h"

namespace kladr::win32 {

// The value of a number field as the user left it: its digits read as a number
// and held to [minimum, maximum]; `fallback` when it holds no number at all.
int SpinFieldValue(std::wstring_view text, int minimum, int maximum, int fallback);

// How an hour, minute or second field shows its value: two digits ("09").
std::wstring SpinFieldText(int value);

struct MomentFields {
  int year, month, day;  // the date picker's date
  int hour, minute, second;
};

RunRequest MakeRunRequest(std::wstring_view sourceFolder, std::wstring_view destinationFolder,
                          const MomentFields& moment);

}  // namespace kladr::win32
