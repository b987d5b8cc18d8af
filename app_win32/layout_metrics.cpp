/*
 * Converts the shared layout, laid out in pixels at 96 dpi, into pixels on this screen. ScaleToDpi
 * rounds each length. LogShrinkToFit works out how much height the log gives up on a low work
 * area. ControlRect and SizedToText apply that shrink: the log loses that height, and everything
 * below it moves up by the same amount.
 */
#include "app_win32/layout_metrics.h"

#include <algorithm>

namespace kladr::win32 {

int ScaleToDpi(int length, int dpi) {
  const long long scaled = static_cast<long long>(length) * dpi;
  // Rounds half away from zero. At 120 dpi, 10 gives 1200, and (1200 + 48) / 96 = 13. A length of
  // -10 gives -13 in the same way. The 64-bit product keeps the multiplication by dpi from
  // overflowing int.
  return static_cast<int>(scaled >= 0 ? (scaled + 48) / 96 : -((-scaled + 48) / 96));
}

int LogShrinkToFit(int dpi, int frameHeight, int workAreaHeight) {
  const int overflow = ScaleToDpi(layout::kClientHeight, dpi) + frameHeight - workAreaHeight;
  if (overflow <= 0) return 0;
  const int spare = ScaleToDpi(layout::kLogMessageDisplay.height, dpi) - ScaleToDpi(kLeastLogHeight, dpi);
  // The shrink is capped at what the log can spare above its least height. If the log is already
  // at or under that height, spare is negative and max turns it into 0, so nothing shrinks.
  return std::clamp(overflow, 0, std::max(spare, 0));
}

PixelRect ControlRect(const layout::Control& control, int dpi) { return ControlRect(control, dpi, 0); }

PixelRect ControlRect(const layout::Control& control, int dpi, int logShrink) {
  PixelRect rect{ScaleToDpi(control.left, dpi), ScaleToDpi(control.top, dpi), ScaleToDpi(control.width, dpi),
                 ScaleToDpi(control.height, dpi)};
  const layout::Control& log = layout::kLogMessageDisplay;
  // Controls are matched by address. Only the layout's own log object loses height, and controls
  // whose top lies at or below the log's bottom edge move up.
  if (&control == &log) {
    rect.height -= logShrink;
  } else if (control.top >= log.top + log.height) {
    rect.top -= logShrink;
  }
  return rect;
}

PixelRect SizedToText(const layout::Control& control, int textWidth, int textHeight, int dpi) {
  return SizedToText(control, textWidth, textHeight, dpi, 0);
}

PixelRect SizedToText(const layout::Control& control, int textWidth, int textHeight, int dpi, int logShrink) {
  PixelRect rect = ControlRect(control, dpi, logShrink);
  switch (control.sizing) {
    case layout::Sizing::kFixed:
      return rect;
    case layout::Sizing::kToText:
      break;
    case layout::Sizing::kToTextRightAnchored:
      // Left is the scaled right edge less the text width, so the right edge stays where it is.
      rect.left = ScaleToDpi(layout::kRightEdge, dpi) - textWidth;
      break;
  }
  rect.width = textWidth;
  rect.height = textHeight;
  return rect;
}

std::string ControlText(const layout::Control& control) {
  return layout::StartText(control, kToolkitName);
}

}  // namespace kladr::win32
