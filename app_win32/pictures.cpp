/*
 * Turns PNG resources into GDI bitmaps and icons. LoadPngResource decodes a resource through the
 * imaging component into a Picture of straight-alpha BGRA rows. The other functions take that
 * Picture as input: CompositeOnWhite flattens it over white, BitmapOf copies it into a DIB
 * section, and IconOf builds an icon from a colour bitmap plus the mask that IconMaskBits
 * computes. The COM interfaces live in ComPtr holders, so every early return releases whatever was
 * already obtained.
 */
#include "app_win32/pictures.h"

#include <objbase.h>
#include <wincodec.h>

namespace kladr::win32 {
namespace {

// CLSID_WICImagingFactory, spelled out so that no import library of the imaging
// component is linked: it is reached through COM alone.
constexpr CLSID kImagingFactory = {
    0xcacaf262, 0x9370, 0x4615, {0xa1, 0x3b, 0x9f, 0x55, 0x39, 0xda, 0x4c, 0x0a}};

// Holds one COM interface pointer and releases it when the holder goes out of scope; it cannot be
// copied, so each pointer is released exactly once.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }
  // Gives the address of the held pointer for a COM call to fill; here each holder is filled once,
  // while it is still empty.
  Interface** Receive() { return &pointer_; }

 private:
  Interface* pointer_ = nullptr;
};

}  // namespace

std::optional<Picture> LoadPngResource(HINSTANCE instance, int id) {
  // Resource type 10 is RT_RCDATA, the type the PNGs are stored under.
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (found == nullptr) return std::nullopt;
  HGLOBAL loaded = LoadResource(instance, found);
  const DWORD size = SizeofResource(instance, found);
  auto* bytes = static_cast<BYTE*>(LockResource(loaded));
  // A missing, unlockable or empty resource yields nothing before COM is touched.
  if (bytes == nullptr || size == 0) return std::nullopt;

  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(kImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              __uuidof(IWICImagingFactory),
                              reinterpret_cast<void**>(factory.Receive())))) {
    return std::nullopt;
  }
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> converter;
  // The steps short-circuit: the first failing call ends the chain, and the holders already filled
  // are released on return.
  if (FAILED(factory->CreateStream(stream.Receive())) ||
      FAILED(stream->InitializeFromMemory(bytes, size)) ||
      FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              decoder.Receive())) ||
      FAILED(decoder->GetFrame(0, frame.Receive())) ||
      FAILED(factory->CreateFormatConverter(converter.Receive())) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return std::nullopt;
  }
  UINT width = 0, height = 0;
  if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0) return std::nullopt;
  Picture picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  // Four bytes per pixel with no row padding, so a 32 x 32 picture takes 4096 bytes, and the
  // stride passed below is width * 4.
  picture.bgra.resize(static_cast<size_t>(width) * height * 4);
  if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(picture.bgra.size()),
                                   picture.bgra.data()))) {
    return std::nullopt;
  }
  return picture;
}

void CompositeOnWhite(Picture& picture) {
  for (size_t i = 0; i + 3 < picture.bgra.size(); i += 4) {
    const unsigned alpha = picture.bgra[i + 3];
    for (size_t c = 0; c < 3; ++c) {
      const unsigned colour = picture.bgra[i + c];
      // Blends with rounding. For colour 0 at alpha 128: (0 + 255*127 + 127) / 255 = 127. Alpha
      // 255 keeps the colour, and alpha 0 gives 255 (white).
      picture.bgra[i + c] = static_cast<uint8_t>((colour * alpha + 255 * (255 - alpha) + 127) / 255);
    }
    picture.bgra[i + 3] = 255;
  }
}

HBITMAP BitmapOf(const Picture& picture) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = picture.width;
  // A negative height makes the DIB top-down, matching the Picture's row order, so the pixels can
  // be copied in one block.
  info.bmiHeader.biHeight = -picture.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr && bits != nullptr) {
    // The copy assumes bgra holds exactly width * height * 4 bytes. If creation fails, the null
    // handle is returned and nothing is copied.
    CopyMemory(bits, picture.bgra.data(), picture.bgra.size());
  }
  return bitmap;
}

std::vector<uint8_t> IconMaskBits(const Picture& picture) {
  // Rows are padded to whole 16-bit words: a width of 20 gives (35 / 16) * 2 = 4 bytes per row.
  const size_t rowBytes = static_cast<size_t>((picture.width + 15) / 16 * 2);
  std::vector<uint8_t> bits(rowBytes * static_cast<size_t>(picture.height), 0);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const size_t pixel = (static_cast<size_t>(y) * picture.width + x) * 4;
      // The leftmost pixel is the high bit: x = 10 sets bit 0x20 of the row's byte 1.
      if (picture.bgra[pixel + 3] < 128) bits[y * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return bits;
}

HICON IconOf(const Picture& picture) {
  // Transparent pixels black, so that drawing by the mask alone leaves the
  // background there as it is.
  Picture masked = picture;
  for (size_t i = 0; i + 3 < masked.bgra.size(); i += 4) {
    if (masked.bgra[i + 3] < 128) masked.bgra[i] = masked.bgra[i + 1] = masked.bgra[i + 2] = 0;
  }
  HBITMAP colour = BitmapOf(masked);
  const std::vector<uint8_t> maskBits = IconMaskBits(picture);
  HBITMAP mask = CreateBitmap(picture.width, picture.height, 1, 1, maskBits.data());
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = colour;
  info.hbmMask = mask;
  // The icon gets its own copies of both bitmaps, so they are deleted here. The caller owns the
  // icon, which is null if creation failed.
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(colour);
  DeleteObject(mask);
  return icon;
}

}  // namespace kladr::win32
