// The loading picture decoded back: an 11x11 GIF89a that loops forever, five
// frames of 0.3 s, white transparent, one more black 2x2 square per frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "package/write/embedded_files.h"

namespace kladr {
namespace {

// Defaults of -1 mark values that no graphic control extension set, so a frame without one fails
// the delay, disposal and transparency checks.
struct Frame {
  int delay = -1;         // hundredths of a second
  int disposal = -1;
  int transparent = -1;   // colour index, -1 when none
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

struct Gif {
  std::string version;
  int width = 0, height = 0;
  std::vector<uint8_t> palette;  // RGB triples
  int loopCount = -1;            // -1: no loop extension
  std::vector<Frame> frames;
};

// Reads the GIF bytes in order and throws std::runtime_error once past the end; DecodeGif lets the
// exception reach the test's ASSERT_NO_THROW.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  uint8_t Byte() {
    if (pos_ >= bytes_.size()) throw std::runtime_error("unexpected end of GIF");
    return static_cast<uint8_t>(bytes_[pos_++]);
  }
  int Word() {
    // The low byte is read in its own statement because C++ leaves unspecified the order in which
    // the two operands of | are evaluated. GIF words are little-endian.
    const int low = Byte();
    return low | (Byte() << 8);
  }
  std::string Text(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>(Byte());
    return s;
  }
  std::string SubBlocks() {
    std::string data;
    // Data comes in sub-blocks: a length byte, then that many bytes, repeated until a zero length.
    for (uint8_t n = Byte(); n != 0; n = Byte()) data += Text(n);
    return data;
  }
  // Lets DecodeGif require that the trailer is the last byte.
  bool AtEnd() const { return pos_ == bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// GIF LZW: codes packed least significant bit first; the decoder's table lags
// the encoder's by one entry, and the width grows when the table fills it.
std::vector<uint8_t> LzwDecode(const std::string& data, int minCodeSize, size_t pixelCount) {
  // With minCodeSize 2, for example, clear is 4 and end is 5, the table starts with 6 entries, and
  // codes are 3 bits wide.
  const int clear = 1 << minCodeSize;
  const int end = clear + 1;
  std::vector<std::vector<uint8_t>> table;
  int width = 0;
  auto reset = [&] {
    table.assign(clear + 2, {});
    for (int i = 0; i < clear; ++i) table[i] = {static_cast<uint8_t>(i)};
    width = minCodeSize + 1;
  };
  reset();
  std::vector<uint8_t> out;
  size_t bitPos = 0;
  int previous = -1;
  bool ended = false;
  while (!ended) {
    // Each code needs width bits still left in the data, so running out before the end code is an
    // error.
    if (bitPos + width > data.size() * 8) throw std::runtime_error("LZW data ends without the end code");
    int code = 0;
    for (int i = 0; i < width; ++i, ++bitPos) {
      // Bit i of the code comes from bit bitPos % 8 of byte bitPos / 8, so a code may straddle two
      // bytes.
      code |= ((static_cast<uint8_t>(data[bitPos / 8]) >> (bitPos % 8)) & 1) << i;
    }
    if (code == clear) {
      reset();
      // The first code after a clear adds no table entry, because there is no earlier string to
      // extend.
      previous = -1;
      continue;
    }
    if (code == end) {
      ended = true;
      continue;
    }
    std::vector<uint8_t> entry;
    if (code < static_cast<int>(table.size())) {
      entry = table[code];
    } else if (code == static_cast<int>(table.size()) && previous >= 0) {
      entry = table[previous];
      entry.push_back(table[previous][0]);
    } else {
      throw std::runtime_error("LZW code out of range: " + std::to_string(code));
    }
    if (previous >= 0) {
      std::vector<uint8_t> added = table[previous];
      added.push_back(entry[0]);
      table.push_back(added);
      // The width grows when the table size reaches 1 << width, for example from 3 to 4 bits once
      // 8 entries exist, and it stops at 12 bits.
      if (static_cast<int>(table.size()) == (1 << width) && width < 12) ++width;
    }
    out.insert(out.end(), entry.begin(), entry.end());
    previous = code;
  }
  // The bytes consumed, rounded up, must equal the data size (13 bits read means 2 bytes), so no
  // byte may follow the end code.
  if (data.size() != (bitPos + 7) / 8) throw std::runtime_error("bytes after the LZW end code");
  if (out.size() != pixelCount) throw std::runtime_error("wrong pixel count");
  return out;
}

Gif DecodeGif(std::string_view bytes) {
  Reader r(bytes);
  Gif gif;
  // The six-byte signature and version, which the test compares with "GIF89a".
  gif.version = r.Text(6);
  gif.width = r.Word();
  gif.height = r.Word();
  const uint8_t packed = r.Byte();
  r.Byte();  // background colour
  r.Byte();  // aspect ratio
  // Bit 7 of the packed byte flags a global colour table of 2 << (low three bits) colours. Low
  // bits of 0 give 2 colours, the 6 bytes the test expects.
  if (packed & 0x80) {
    const size_t colours = size_t{2} << (packed & 7);
    for (size_t i = 0; i < colours * 3; ++i) gif.palette.push_back(r.Byte());
  }
  // Holds the values from the last graphic control extension until the next image descriptor takes
  // them.
  Frame pending;
  while (true) {
    const uint8_t introducer = r.Byte();
    if (introducer == 0x3B) break;
    if (introducer == 0x21) {
      const uint8_t label = r.Byte();
      const std::string data = r.SubBlocks();
      // Graphic control extension: bits 2 to 4 of the first byte are the disposal method and bit 0
      // flags transparency, followed by a little-endian delay and the transparent index.
      if (label == 0xF9 && data.size() == 4) {
        pending.disposal = (static_cast<uint8_t>(data[0]) >> 2) & 7;
        pending.delay = static_cast<uint8_t>(data[1]) | (static_cast<uint8_t>(data[2]) << 8);
        pending.transparent = (data[0] & 1) ? static_cast<uint8_t>(data[3]) : -1;
      } else if (label == 0xFF && data.starts_with("NETSCAPE2.0") && data.size() == 14 && data[11] == 1) {
        gif.loopCount = static_cast<uint8_t>(data[12]) | (static_cast<uint8_t>(data[13]) << 8);
      }
      // Other extensions are read past and ignored.
      continue;
    }
    if (introducer != 0x2C) throw std::runtime_error("unknown block");
    Frame frame = pending;
    pending = Frame();
    frame.left = r.Word();
    frame.top = r.Word();
    frame.width = r.Word();
    frame.height = r.Word();
    // The image descriptor's packed byte must be zero, meaning no local colour table and no
    // interlacing, so pixels arrive in row order.
    if (r.Byte() != 0) throw std::runtime_error("local palette or interlace not expected");
    const int minCodeSize = r.Byte();
    frame.pixels = LzwDecode(r.SubBlocks(), minCodeSize, static_cast<size_t>(frame.width) * frame.height);
    gif.frames.push_back(frame);
  }
  if (!r.AtEnd()) throw std::runtime_error("bytes after the trailer");
  return gif;
}

// '#' black, '.' white, bottom rows only (the nine rows above are white).
std::vector<uint8_t> ExpectedFrame(const std::string& bottomRows) {
  // 121 is 11 x 11 pixels, all index 1 (white in the palette) until the last two rows are drawn;
  // '#' becomes index 0, which is black.
  std::vector<uint8_t> pixels(121, 1);
  // Both bottom rows use the same string, so each square is 2 pixels tall.
  for (int y = 9; y < 11; ++y) {
    for (int x = 0; x < 11; ++x) pixels[y * 11 + x] = bottomRows[x] == '#' ? 0 : 1;
  }
  return pixels;
}

TEST(LoadingPicture, DecodesToFiveFramesAddingOneSquareEach) {
  const std::string_view bytes = EmbeddedFile("images/loading.gif");
  // The exact byte count of the embedded picture.
  EXPECT_EQ(bytes.size(), 209u);
  Gif gif;
  ASSERT_NO_THROW(gif = DecodeGif(bytes));
  EXPECT_EQ(gif.version, "GIF89a");
  EXPECT_EQ(gif.width, 11);
  EXPECT_EQ(gif.height, 11);
  EXPECT_EQ(gif.palette, (std::vector<uint8_t>{0, 0, 0, 255, 255, 255}));
  EXPECT_EQ(gif.loopCount, 0);  // forever

  const char* rows[] = {"...........", "##.........", "##.##......", "##.##.##...", "##.##.##.##"};
  ASSERT_EQ(gif.frames.size(), 5u);
  for (size_t i = 0; i < gif.frames.size(); ++i) {
    const Frame& f = gif.frames[i];
    EXPECT_EQ(f.delay, 30) << i;
    // Index 1 is white, so the background shows through.
    EXPECT_EQ(f.transparent, 1) << i;
    // Cleared after showing, so the empty first frame starts the loop afresh.
    EXPECT_EQ(f.disposal, 2) << i;
    EXPECT_EQ(f.left, 0);
    EXPECT_EQ(f.top, 0);
    EXPECT_EQ(f.width, 11);
    EXPECT_EQ(f.height, 11);
    EXPECT_EQ(f.pixels, ExpectedFrame(rows[i])) << "frame " << i;
  }
}

}  // namespace
}  // namespace kladr
