#include "app_win32/layout_metrics.h"

namespace kladr::win32 {

int ScaleToDpi(int length, int dpi) {
  const long long scaled = static_cast<long long>(length) * dpi;
  return static_cast<int>(scaled >= 0 ? (scaled + 48) / 96 : -((-scaled + 48) / 96));
}

PixelRect ControlRect(const layout::Control& control, int dpi) {
  return {ScaleToDpi(control.left, dpi), ScaleToDpi(control.top, dpi),
          ScaleToDpi(control.width, dpi), ScaleToDpi(control.height, dpi)};
}

PixelRect SizedToText(const layout::Control& control, int textWidth, int textHeight, int dpi) {
  PixelRect rect = ControlRect(control, dpi);
  switch (control.sizing) {
    case layout::Sizing::kFixed:
      return rect;
    case layout::Sizing::kToText:
      break;
    case layout::Sizing::kToTextRightAnchored:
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
