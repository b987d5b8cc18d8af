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

// The pixels (at `dpi`) the log gives up so that the window, whose frame adds
// `frameHeight` pixels to its client area, fits a work area (the screen less
// the taskbar) `workAreaHeight` pixels high; the log keeps at least
// kLeastLogHeight (at 96 dpi). 0 where the window fits as laid out.
int LogShrinkToFit(int dpi, int frameHeight, int workAreaHeight);
inline constexpr int kLeastLogHeight = 96;  // eight lines of the log's font

// A control's place at `dpi`; with the log shrunk by `logShrink` pixels, what
// stands below the log moves up as much.
PixelRect ControlRect(const layout::Control& control, int dpi);
PixelRect ControlRect(const layout::Control& control, int dpi, int logShrink);
// The place of a control that sizes itself to its text, `textWidth` wide
// (pixels at `dpi`): right-anchored ones keep their right edge.
PixelRect SizedToText(const layout::Control& control, int textWidth, int textHeight, int dpi);
PixelRect SizedToText(const layout::Control& control, int textWidth, int textHeight, int dpi, int logShrink);

// The text a control shows at start (UTF-8; empty for none).
std::string ControlText(const layout::Control& control);

// The toolkit this window is built with, as its link label names it, and its address.
inline constexpr const char* kToolkitName = "Windows API";
inline constexpr const char* kToolkitUrl = "https://learn.microsoft.com/windows/win32/";

}  // namespace kladr::win32
