// The JPEG decoder's arithmetic: Huffman codes, the entropy-coded blocks, the inverse DCT and the colour
// conversion. The fixed-point constants are part of what both pictures and logos look like: keep them.
#include <cstring>

#include "boot/image/jpeg.h"

namespace boot {
namespace {

constexpr size_t kCodeCounts = 16;
constexpr uint8_t kMarker = 0xFF, kFirstRestart = 0xD0, kLastRestart = 0xD7;
constexpr int32_t kLevelShift = 128;
constexpr uint8_t kNatural[kJpegBlock] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                          12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                          35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                          58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// 2^14 x 1/sqrt(2), sqrt(2) cos(3 pi/8), sqrt(2) cos(pi/8), and 1 / (2 cos(k pi/16)) for k = 1, 3, 5, 7.
constexpr int64_t kHalfSqrt2 = 11585, kC6 = 8867, kC2 = 21407;
constexpr int64_t kOdd1 = 8352, kOdd3 = 9852, kOdd5 = 14745, kOdd7 = 41990;
constexpr int kFixedShift = 14;
// The colour constants (x 2^14).
constexpr int32_t kOne = 16384, kCrToR = 23400, kCbToG = 5638, kCrToG = 11700, kCbToB = 28190;

// Products wrap in 32 bits as the fixed-point routine always did, without signed overflow.
inline int32_t Wrap32(int64_t v) { return int32_t(uint32_t(uint64_t(v))); }
inline int32_t Mul(int32_t a, int64_t c) { return Wrap32(int64_t(a) * c) >> kFixedShift; }
inline int16_t Wrap16(int32_t v) { return int16_t(uint16_t(uint32_t(v))); }

inline uint32_t Clamp(int32_t v) {
  constexpr uint32_t kNegative = 0x8000, kLow16 = 0xFFFF, kMax = 255;
  uint32_t bits = uint32_t(v);
  if (bits & kNegative) return 0;
  return (bits & kLow16) > kMax ? kMax : bits & kLow16;
}

// The colour conversion for the decoder's own 16-bit samples: every sum fits 32 bits, so it gives what
// JpegYCbCrToRgb gives without the wrapping steps.
inline uint32_t ConvertSample(int16_t y, int16_t cb, int16_t cr) {
  int32_t base = int32_t(y) * kOne;
  uint32_t r = Clamp((base + cr * kCrToR) >> kFixedShift);
  uint32_t g = Clamp((base - cb * kCbToG - cr * kCrToG) >> kFixedShift);
  uint32_t b = Clamp((base + ((cb * kCbToG) >> 3) + cb * kCbToB) >> kFixedShift);
  return r << 16 | g << 8 | b;
}

// Entropy-coded bits, most significant first, with the stuffed zero after 0xFF taken out. A marker ends the
// data: zeros follow it, and a reader that consumes them has run past the interval's end.
class BitReader {
 public:
  explicit BitReader(std::span<const uint8_t> data) : at_(data.data()), end_(data.data() + data.size()) {}

  uint32_t Peek(int n) {
    if (count_ < n) Fill();
    return uint32_t(buffer_ >> (64 - n));
  }
  void Drop(int n) {
    buffer_ <<= n;
    count_ -= n;
  }
  int32_t Bits(int n) {
    if (n == 0) return 0;
    uint32_t v = Peek(n);
    Drop(n);
    return int32_t(v);
  }
  // Consumed bits that were not in the data.
  bool overrun() const { return padding_ > count_; }

  // At an interval's end: drop the last byte's fill bits and step over the restart marker.
  void Restart() {
    buffer_ = 0;
    count_ = padding_ = 0;
    while (at_ + 1 < end_ && !(at_[0] == kMarker && at_[1] >= kFirstRestart && at_[1] <= kLastRestart)) at_++;
    at_ = at_ + 1 < end_ ? at_ + 2 : end_;
    at_marker_ = false;
  }

 private:
  void Fill() {
    while (count_ <= 56) {
      uint64_t byte = 0;
      bool data = false;
      if (!at_marker_ && at_ < end_) {
        if (*at_ != kMarker) {
          byte = *at_++;
          data = true;
        } else if (at_ + 1 < end_ && at_[1] == 0) {
          byte = kMarker;
          at_ += 2;
          data = true;
        } else {
          at_marker_ = true;
        }
      }
      if (!data) padding_ += 8;
      buffer_ |= byte << (56 - count_);
      count_ += 8;
    }
  }

  const uint8_t* at_;
  const uint8_t* end_;
  uint64_t buffer_ = 0;
  int count_ = 0, padding_ = 0;
  bool at_marker_ = false;
};

// The next symbol; -1 when no code of up to 16 bits matches.
inline int32_t DecodeSymbol(BitReader& bits, const JpegHuffmanTable& t) {
  uint32_t look = bits.Peek(JpegHuffmanTable::kLookupBits);
  uint16_t entry = t.lookup[look];
  if (entry) {
    bits.Drop(entry >> 8);
    return entry & 0xFF;
  }
  uint32_t code = bits.Peek(int(kCodeCounts));
  for (int length = JpegHuffmanTable::kLookupBits + 1; length <= int(kCodeCounts); length++) {
    int32_t c = int32_t(code >> (kCodeCounts - size_t(length)));
    if (c <= t.max_code[length]) {
      bits.Drop(length);
      return t.symbols[size_t(t.first_index[length] + c)];
    }
  }
  return -1;
}

// The transform, inlined where the decoder runs it with a fixed stride.
inline __attribute__((always_inline)) void Idct8(int16_t* v, size_t stride) {
  int32_t x0 = v[0], x1 = v[stride], x2 = v[2 * stride], x3 = v[3 * stride], x4 = v[4 * stride],
          x5 = v[5 * stride], x6 = v[6 * stride], x7 = v[7 * stride];
  int32_t a0 = Mul(x0, kHalfSqrt2), a4 = Mul(x4, kHalfSqrt2);
  int32_t e0 = a0 + a4, e1 = a0 - a4;
  int32_t m = Mul(x2 + x6, kHalfSqrt2);
  int32_t c = Mul(x2 + m, kC6), d = Mul(x2 - m, kC2);
  int32_t f0 = e0 + c, f3 = e0 - c, f1 = e1 + d, f2 = e1 - d;
  int32_t s = x1 + x3;
  int32_t m35 = Mul(x3 + x5, kHalfSqrt2), m1357 = Mul(x1 + x3 + x5 + x7, kHalfSqrt2);
  int32_t g = Mul(s + m1357, kC6), h = Mul(s - m1357, kC2);
  int32_t q0 = Mul(x1 + m35 + g, kOdd1), q3 = Mul(x1 + m35 - g, kOdd7);
  int32_t q1 = Mul(x1 - m35 + h, kOdd3), q2 = Mul(x1 - m35 - h, kOdd5);
  v[0] = Wrap16((f0 + q0) >> 1);
  v[7 * stride] = Wrap16((f0 - q0) >> 1);
  v[stride] = Wrap16((f1 + q1) >> 1);
  v[6 * stride] = Wrap16((f1 - q1) >> 1);
  v[2 * stride] = Wrap16((f2 + q2) >> 1);
  v[5 * stride] = Wrap16((f2 - q2) >> 1);
  v[3 * stride] = Wrap16((f3 + q3) >> 1);
  v[4 * stride] = Wrap16((f3 - q3) >> 1);
}

inline int32_t Extend(int32_t v, int size) {
  return size && v < (1 << (size - 1)) ? v - ((1 << size) - 1) : v;
}

struct BlockTables {
  const JpegHuffmanTable* dc;
  const JpegHuffmanTable* ac;
  const uint16_t* quant;
};

// One block into natural order, dequantised and transformed; false when the codes broke.
bool DecodeBlock(BitReader& bits, const BlockTables& t, int16_t* predictor, bool luminance, int16_t* out) {
  std::memset(out, 0, kJpegBlock * sizeof(int16_t));
  int32_t size = DecodeSymbol(bits, *t.dc);
  if (size < 0) return false;
  *predictor = Wrap16(*predictor + Extend(bits.Bits(size & 0x0F), size & 0x0F));
  out[0] = Wrap16(int32_t(*predictor) * t.quant[0]);
  for (size_t k = 1; k < kJpegBlock; k++) {
    // A run past the block's end (only in damaged data) goes the slow way, which stops before the extra bits.
    const JpegFastCoefficient& fast = t.ac->fast[bits.Peek(JpegHuffmanTable::kLookupBits)];
    if (fast.length && k + fast.run < kJpegBlock) {
      bits.Drop(fast.length);
      k += fast.run;
      out[kNatural[k]] = Wrap16(fast.value * t.quant[k]);
      continue;
    }
    int32_t symbol = DecodeSymbol(bits, *t.ac);
    if (symbol < 0) return false;
    if (symbol == 0) break;
    k += size_t(symbol >> 4);
    if (k >= kJpegBlock) break;
    int s = symbol & 0x0F;
    out[kNatural[k]] = Wrap16(Extend(bits.Bits(s), s) * t.quant[k]);
  }
  // A row (or, after the row pass, a column) holding only its first value transforms to that value
  // x 11585 >> 14 >> 1 everywhere: the same as the full transform, at a fraction of the cost.
  bool only_first_row = true;
  for (size_t row = 0; row < 8; row++) {
    int16_t* r = out + row * 8;
    bool flat = !(r[1] | r[2] | r[3] | r[4] | r[5] | r[6] | r[7]);
    if (row && (r[0] || !flat)) only_first_row = false;
    if (!flat) {
      Idct8(r, 1);
    } else if (r[0]) {
      int16_t dc = Wrap16(Mul(r[0], kHalfSqrt2) >> 1);
      for (size_t i = 0; i < 8; i++) r[i] = dc;
    }
  }
  if (only_first_row) {
    for (size_t column = 0; column < 8; column++) {
      int16_t dc = Wrap16(Mul(out[column], kHalfSqrt2) >> 1);
      for (size_t row = 0; row < 8; row++) out[row * 8 + column] = dc;
    }
  } else {
    for (size_t column = 0; column < 8; column++) Idct8(out + column, 8);
  }
  if (luminance)
    for (size_t i = 0; i < kJpegBlock; i++) out[i] = Wrap16(out[i] + kLevelShift);
  return !bits.overrun();
}

}  // namespace

size_t JpegExpandHuffmanTable(JpegHuffmanCodes& table, std::span<const uint8_t> dht) {
  if (dht.size() < 1 + kCodeCounts) return kJpegBadTable;
  size_t total = 0;
  for (size_t i = 0; i < kCodeCounts; i++) total += dht[1 + i];
  if (total > kJpegMaxSymbols || dht.size() < 1 + kCodeCounts + total) return kJpegBadTable;
  size_t n = 0;
  uint32_t code = 0;
  for (size_t length = 1; length <= kCodeCounts; length++) {
    for (size_t i = 0; i < dht[length]; i++) {
      table[n] = {uint16_t(length), uint16_t(code), dht[1 + kCodeCounts + n]};
      n++;
      code++;
    }
    code <<= 1;
  }
  table[n] = {kJpegEndOfTable, 0, 0};
  return n;
}

void JpegIdct8(int16_t* v, size_t stride) { Idct8(v, stride); }

uint32_t JpegYCbCrToRgb(int32_t y, int32_t cb, int32_t cr) {
  int32_t base = Wrap32(int64_t(y) * kOne);
  uint32_t r = Clamp(Wrap32(int64_t(base) + int64_t(cr) * kCrToR) >> kFixedShift);
  uint32_t g = Clamp(Wrap32(int64_t(base) - int64_t(cb) * kCbToG - int64_t(cr) * kCrToG) >> kFixedShift);
  uint32_t b =
      Clamp(Wrap32(int64_t(base) + ((int64_t(cb) * kCbToG) >> 3) + int64_t(cb) * kCbToB) >> kFixedShift);
  return r << 16 | g << 8 | b;
}

bool DecodeJpegFrame(const JpegFrame& f, uint32_t* pixels, size_t stride, uint8_t alpha) {
  uint8_t sampling = JpegSampling(f);
  if (!sampling || !pixels) return false;
  const uint32_t h = sampling >> 4, v = sampling & 0x0F;
  const uint32_t mcu_w = 8 * h, mcu_h = 8 * v;
  const uint32_t columns = (f.width + mcu_w - 1) / mcu_w, rows = (f.height + mcu_h - 1) / mcu_h;
  BlockTables tables[kJpegComponents];
  for (size_t i = 0; i < kJpegComponents; i++) {
    const JpegComponent& c = f.components[i];
    tables[i] = {&f.dc[c.dc], &f.ac[c.ac], f.quant[c.quant].data()};
  }
  const uint32_t opaque = uint32_t(alpha) << 24;
  BitReader bits(f.scan);
  int16_t predictors[kJpegComponents] = {};
  int16_t luma[4][kJpegBlock], cb[kJpegBlock], cr[kJpegBlock];
  uint32_t until_restart = f.restart_interval;
  for (uint32_t my = 0; my < rows; my++) {
    for (uint32_t mx = 0; mx < columns; mx++) {
      if (f.restart_interval && until_restart == 0) {
        bits.Restart();
        std::memset(predictors, 0, sizeof(predictors));
        until_restart = f.restart_interval;
      }
      until_restart--;
      for (uint32_t b = 0; b < h * v; b++)
        if (!DecodeBlock(bits, tables[0], &predictors[0], true, luma[b])) return false;
      if (!DecodeBlock(bits, tables[1], &predictors[1], false, cb) ||
          !DecodeBlock(bits, tables[2], &predictors[2], false, cr))
        return false;
      uint32_t x0 = mx * mcu_w, y0 = my * mcu_h;
      uint32_t w = f.width - x0 < mcu_w ? f.width - x0 : mcu_w;
      uint32_t ht = f.height - y0 < mcu_h ? f.height - y0 : mcu_h;
      const uint32_t h_shift = h - 1, v_shift = v - 1;
      for (uint32_t py = 0; py < ht; py++) {
        uint32_t* out = pixels + size_t(y0 + py) * stride + x0;
        const int16_t* chroma_b = cb + (py >> v_shift) * 8;
        const int16_t* chroma_r = cr + (py >> v_shift) * 8;
        const int16_t* luma_row = luma[(py / 8) * h] + (py % 8) * 8;
        for (uint32_t px = 0; px < w; px++) {
          int16_t y = px < 8 ? luma_row[px] : luma_row[kJpegBlock + px - 8];
          out[px] = opaque | ConvertSample(y, chroma_b[px >> h_shift], chroma_r[px >> h_shift]);
        }
      }
    }
  }
  return true;
}

}  // namespace boot
