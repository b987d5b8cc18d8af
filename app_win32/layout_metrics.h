// Turns the window's layout (pixels at 96 dpi) into the pixels of this screen,
// and the texts the layout names into the texts this window shows.
#pragma once

#include <string>

#include "ui/main_window_layout.h"

namespace kladr::win32 {

struct PixelRect {
  int left, top, width, height;
  bool operator==(const PixelRect&) const = default;
};

// A length at 96 dpi in pixels at `dpi`, rounded to the nearest pixel.
int ScaleToDpi(int length, int dpi);
PixelRect ControlRect(const layout::Control& control, int dpi);
// The place of a control that sizes itself to its text, `textWidth` wide
// (pixels at `dpi`): right-anchored ones keep their right edge.
PixelRect SizedToText(const layout::Control& control, int textWidth, int textHeight, int dpi);

// The text a control shows at start (UTF-8; empty for none).
std::string ControlText(const layout::Control& control);

// The toolkit this window is built with, as its link label names it, and its address.
inline constexpr const char* kToolkitName = "Windows API";
inline constexpr const char* kToolkitUrl = "https://learn.microsoft.com/windows/win32/";

}  // namespace kladr::win32
