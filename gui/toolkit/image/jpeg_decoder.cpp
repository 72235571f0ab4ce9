// Baseline JPEG (JFIF, 8-bit, Huffman, one scan) for the front end's pictures: luminance and two chroma
// components, sampled 1x1, 2x1 or 2x2. Every segment, table and code is read through the bounded reader; a
// picture that does not follow the format, or uses anything else, is refused.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "gui/toolkit/image/image_decoder.h"
#include "platform/byte_reader.h"

namespace gui {

namespace {

constexpr uint8_t kMarker = 0xFF, kSoi = 0xD8, kEoi = 0xD9, kSof0 = 0xC0, kDht = 0xC4, kDqt = 0xDB,
                  kSos = 0xDA, kDri = 0xDD, kApp0 = 0xE0;
constexpr size_t kComponents = 3, kBlock = 64, kTables = 4, kLongestCode = 16;
constexpr uint8_t kZigzag[kBlock] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                     12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                     35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                     58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

struct Huffman {
  bool present = false;
  std::array<uint8_t, kLongestCode> counts{};
  std::vector<uint8_t> symbols;
};

struct Component {
  uint8_t id = 0, h = 1, v = 1, quant = 0, dc = 0, ac = 0;
  int32_t predictor = 0;
};

struct Frame {
  uint32_t width = 0, height = 0;
  std::array<Component, kComponents> components{};
  std::array<std::array<uint16_t, kBlock>, kTables> quant{};
  std::array<bool, kTables> quant_present{};
  std::array<Huffman, kTables> dc{}, ac{};
  std::span<const uint8_t> scan;
  bool jfif = false, frame = false;
};

// Entropy-coded bits, with the stuffed zero after 0xFF taken out; past the data it reads ones, and a
// decoder that runs on that far gives up.
class BitReader {
 public:
  explicit BitReader(std::span<const uint8_t> data) : data_(data) {}
  int32_t Bit() {
    if (count_ == 0) {
      if (at_ >= data_.size()) {
        overrun_++;
        return 1;
      }
      byte_ = data_[at_++];
      if (byte_ == kMarker && at_ < data_.size() && data_[at_] == 0) at_++;
      count_ = 8;
    }
    count_--;
    return (byte_ >> count_) & 1;
  }
  int32_t Bits(int32_t n) {
    int32_t v = 0;
    for (int32_t i = 0; i < n; i++) v = v << 1 | Bit();
    return v;
  }
  bool exhausted() const { return size_t(overrun_) > kBlock; }

 private:
  std::span<const uint8_t> data_;
  size_t at_ = 0;
  uint8_t byte_ = 0;
  int32_t count_ = 0, overrun_ = 0;
};

// The next symbol, or -1 when no code of up to 16 bits matches.
int32_t Decode(BitReader& bits, const Huffman& table) {
  int32_t code = 0, first = 0;
  size_t index = 0;
  for (size_t length = 0; length < kLongestCode; length++) {
    code = code << 1 | bits.Bit();
    int32_t count = table.counts[length];
    if (code - first < count) {
      size_t at = index + size_t(code - first);
      return at < table.symbols.size() ? table.symbols[at] : -1;
    }
    index += size_t(count);
    first = (first + count) << 1;
  }
  return -1;
}

int32_t Extend(int32_t v, int32_t bits) { return bits && v < (1 << (bits - 1)) ? v - (1 << bits) + 1 : v; }

bool ReadTables(platform::ByteReader segment, Frame& f, uint8_t marker) {
  while (segment.ok() && !segment.AtEnd()) {
    uint8_t info = segment.U8();
    if (marker == kDqt) {
      size_t id = info & 0x0F;
      if (id >= kTables || (info >> 4) != 0) return false;  // 8-bit tables only
      for (size_t i = 0; i < kBlock; i++) f.quant[id][kZigzag[i]] = segment.U8();
      f.quant_present[id] = true;
    } else {
      size_t id = info & 0x0F, kind = info >> 4;
      if (id >= kTables || kind > 1) return false;
      Huffman& h = kind == 0 ? f.dc[id] : f.ac[id];
      size_t total = 0;
      for (size_t i = 0; i < kLongestCode; i++) total += h.counts[i] = segment.U8();
      std::span<const uint8_t> symbols = segment.Bytes(total);
      if (symbols.size() != total) return false;
      h.symbols.assign(symbols.begin(), symbols.end());
      h.present = true;
    }
  }
  return segment.ok();
}

bool ReadFrame(platform::ByteReader s, Frame& f) {
  if (s.U8() != 8) return false;  // 8-bit samples only
  f.height = s.Be16();
  f.width = s.Be16();
  if (s.U8() != kComponents) return false;
  for (Component& c : f.components) {
    c.id = s.U8();
    uint8_t sampling = s.U8();
    c.h = sampling >> 4, c.v = sampling & 0x0F;
    c.quant = s.U8();
    if (c.quant >= kTables) return false;
  }
  f.frame = true;
  return s.ok() && f.width && f.height;
}

bool ReadScan(platform::ByteReader s, Frame& f, std::span<const uint8_t> rest) {
  if (s.U8() != kComponents) return false;
  for (Component& c : f.components) {
    uint8_t id = s.U8(), tables = s.U8();
    if (id != c.id) return false;
    c.dc = tables >> 4, c.ac = tables & 0x0F;
    if (c.dc >= kTables || c.ac >= kTables) return false;
  }
  if (s.U8() != 0 || s.U8() != 63 || s.U8() != 0) return false;  // baseline: the whole block, no refinement
  f.scan = rest;
  return s.ok();
}

bool ParseMarkers(std::span<const uint8_t> bytes, Frame& f) {
  platform::ByteReader r(bytes);
  if (r.U8() != kMarker || r.U8() != kSoi) return false;
  while (r.ok() && !r.AtEnd()) {
    if (r.U8() != kMarker) return false;
    uint8_t marker = r.U8();
    if (marker == kMarker) continue;
    if (marker == kEoi) break;
    uint16_t length = r.Be16();
    if (length < 2) return false;
    platform::ByteReader segment = r.Sub(length - 2);
    if (!r.ok()) return false;
    switch (marker) {
      case kSof0:
        if (!ReadFrame(segment, f)) return false;
        break;
      case kDht:
      case kDqt:
        if (!ReadTables(segment, f, marker)) return false;
        break;
      case kApp0: {
        std::span<const uint8_t> id = segment.Bytes(5);
        f.jfif = id.size() == 5 && id[0] == 'J' && id[1] == 'F' && id[2] == 'I' && id[3] == 'F' && id[4] == 0;
        break;
      }
      case kDri:
        return false;
      case kSos:
        return f.frame && ReadScan(segment, f, r.Rest());
      default:
        // Other frame kinds (progressive, arithmetic, lossless) are not decoded.
        if (marker >= 0xC1 && marker <= 0xCF) return false;
        break;
    }
  }
  return false;
}

// The separable inverse DCT of one block, straight from its definition (pictures here are small).
void InverseDct(const std::array<int32_t, kBlock>& in, std::array<uint8_t, kBlock>& out) {
  static const std::array<double, kBlock> kCos = [] {
    std::array<double, kBlock> c{};
    for (size_t x = 0; x < 8; x++)
      for (size_t u = 0; u < 8; u++)
        c[x * 8 + u] = (u ? 1.0 : M_SQRT1_2) * std::cos((2.0 * x + 1) * u * M_PI / 16);
    return c;
  }();
  std::array<double, kBlock> rows{};
  for (size_t y = 0; y < 8; y++)
    for (size_t x = 0; x < 8; x++) {
      double s = 0;
      for (size_t u = 0; u < 8; u++) s += kCos[x * 8 + u] * in[y * 8 + u];
      rows[y * 8 + x] = s / 2;
    }
  for (size_t x = 0; x < 8; x++)
    for (size_t y = 0; y < 8; y++) {
      double s = 0;
      for (size_t v = 0; v < 8; v++) s += kCos[y * 8 + v] * rows[v * 8 + x];
      out[y * 8 + x] = uint8_t(std::clamp(std::lround(s / 2 + 128), 0l, 255l));
    }
}

bool DecodeBlock(BitReader& bits, Frame& f, Component& c, std::array<uint8_t, kBlock>& out) {
  const Huffman &dc = f.dc[c.dc], &ac = f.ac[c.ac];
  const auto& q = f.quant[c.quant];
  std::array<int32_t, kBlock> coefficients{};
  int32_t size = Decode(bits, dc);
  if (size < 0 || size > 11) return false;
  c.predictor += Extend(bits.Bits(size), size);
  coefficients[0] = c.predictor * q[0];
  for (size_t k = 1; k < kBlock;) {
    int32_t symbol = Decode(bits, ac);
    if (symbol < 0) return false;
    int32_t run = symbol >> 4, bits_needed = symbol & 0x0F;
    if (bits_needed == 0) {
      if (run != 15) break;  // end of block
      k += 16;
      continue;
    }
    k += size_t(run);
    if (k >= kBlock || bits_needed > 10) return false;
    coefficients[kZigzag[k]] = Extend(bits.Bits(bits_needed), bits_needed) * q[kZigzag[k]];
    k++;
  }
  InverseDct(coefficients, out);
  return !bits.exhausted();
}

}  // namespace

CRefPtr<CImage> DecodeJpeg(std::span<const uint8_t> bytes) {
  Frame f;
  if (!ParseMarkers(bytes, f) || !f.jfif) return nullptr;
  for (const Component& c : f.components)
    if (!f.quant_present[c.quant] || !f.dc[c.dc].present || !f.ac[c.ac].present) return nullptr;
  const Component& luma = f.components[0];
  bool chroma_plain =
      f.components[1].h == 1 && f.components[1].v == 1 && f.components[2].h == 1 && f.components[2].v == 1;
  if (!chroma_plain || !(luma.v == 1 || luma.v == 2) || !(luma.h == 1 || luma.h == 2)) return nullptr;
  cairo_surface_t* surface = NewPictureSurface(f.width, f.height);
  if (!surface) return nullptr;
  cairo_surface_flush(surface);
  uint8_t* data = cairo_image_surface_get_data(surface);
  size_t stride = size_t(cairo_image_surface_get_stride(surface));

  uint32_t mcu_w = 8u * luma.h, mcu_h = 8u * luma.v;
  uint32_t columns = (f.width + mcu_w - 1) / mcu_w, rows = (f.height + mcu_h - 1) / mcu_h;
  BitReader bits(f.scan);
  std::vector<std::array<uint8_t, kBlock>> y_blocks(size_t(luma.h) * luma.v);
  std::array<uint8_t, kBlock> cb{}, cr{};
  for (uint32_t my = 0; my < rows; my++)
    for (uint32_t mx = 0; mx < columns; mx++) {
      for (auto& block : y_blocks)
        if (!DecodeBlock(bits, f, f.components[0], block)) {
          cairo_surface_destroy(surface);
          return nullptr;
        }
      if (!DecodeBlock(bits, f, f.components[1], cb) || !DecodeBlock(bits, f, f.components[2], cr)) {
        cairo_surface_destroy(surface);
        return nullptr;
      }
      for (uint32_t py = 0; py < mcu_h; py++)
        for (uint32_t px = 0; px < mcu_w; px++) {
          uint32_t x = mx * mcu_w + px, y = my * mcu_h + py;
          if (x >= f.width || y >= f.height) continue;
          const auto& yb = y_blocks[(py / 8) * luma.h + px / 8];
          double lum = yb[(py % 8) * 8 + px % 8];
          size_t chroma_at = (py * 8 / mcu_h) * 8 + px * 8 / mcu_w;
          double b = cb[chroma_at] - 128.0, r = cr[chroma_at] - 128.0;
          auto clamp = [](double v) { return uint8_t(std::clamp(std::lround(v), 0l, 255l)); };
          PutPixel(data + size_t(y) * stride, x, clamp(lum + 1.402 * r),
                   clamp(lum - 0.344136 * b - 0.714136 * r), clamp(lum + 1.772 * b), 0xFF);
        }
    }
  cairo_surface_mark_dirty(surface);
  return CRefPtr<CImage>(new CImage(surface));
}

}  // namespace gui
