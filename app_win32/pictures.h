// The window's pictures, stored as PNG resources: decoded with the system's
// imaging component (WIC) and turned into GDI bitmaps and icons.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace kladr::win32 {

// 32-bit pixels, blue-green-red-alpha, straight alpha, rows top-down.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> bgra;
};

// Decodes the PNG stored as RCDATA resource `id`; nothing when it cannot be read.
// COM must be initialised on the calling thread.
std::optional<Picture> LoadPngResource(HINSTANCE instance, int id);

// The picture laid over white (the window's background), alpha made opaque.
void CompositeOnWhite(Picture& picture);

// A 32-bit top-down bitmap of the picture (its alpha as it is).
HBITMAP BitmapOf(const Picture& picture);
// The icon mask of the picture: one bit per pixel, rows top-down and padded
// to 16 bits, set where the picture is transparent (alpha below one half).
// Drawing that ignores alpha (a disabled button's greyed icon) goes by it.
std::vector<uint8_t> IconMaskBits(const Picture& picture);

// An icon of the picture with its alpha and its mask, for picture buttons.
HICON IconOf(const Picture& picture);

}  // namespace kladr::win32
