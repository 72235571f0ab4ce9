// Baseline JPEG: the one decoder of the power-on logo and the front end's pictures. Three components
// (luminance sampled 1x1, 2x1, 1x2 or 2x2, chrominance 1x1), 8-bit quantisation tables, Huffman coding, one
// interleaved scan, restart intervals. Integer arithmetic in 14-bit fixed point; the inverse DCT and the
// colour conversion are shared routines, so both callers produce the same pixels.
//
// Every read of the data is bounded by its size: segment lengths, table counts, the scan data. A code never
// grows past 16 bits and the decoding stops at the end of the data.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/uefi/base.h"

namespace boot {

// --- The shared helpers -------------------------------------------------------------------------------

// One code of an expanded Huffman table; the table ends with a code whose length is kJpegEndOfTable.
struct JpegHuffmanCode {
  uint16_t length, code, symbol;
};
inline constexpr uint16_t kJpegEndOfTable = 17;
inline constexpr size_t kJpegMaxSymbols = 256;
inline constexpr size_t kJpegBadTable = ~size_t(0);
using JpegHuffmanCodes = std::array<JpegHuffmanCode, kJpegMaxSymbols + 1>;

// `dht` starts at a table's class/identifier byte (16 code counts and the symbols follow). Returns the
// index of the closing code, or kJpegBadTable when the counts pass 256 or the symbols lie outside `dht`.
size_t JpegExpandHuffmanTable(JpegHuffmanCodes& table, std::span<const uint8_t> dht);
// One 8-point inverse DCT in place over values[0], values[stride] ... values[7 x stride].
void JpegIdct8(int16_t* values, size_t stride);
// Y level-shifted, Cb and Cr centred on 0 -> 0x00RRGGBB.
uint32_t JpegYCbCrToRgb(int32_t y, int32_t cb, int32_t cr);

// --- The decoder --------------------------------------------------------------------------------------

inline constexpr size_t kJpegComponents = 3, kJpegTableSlots = 4, kJpegBlock = 64;

// An AC coefficient whose code and extra bits both fit the look-up: the zeros before it, its value and the
// bits the pair takes. Length 0 when the slow path must decode the symbol.
struct JpegFastCoefficient {
  int16_t value = 0;
  uint8_t run = 0, length = 0;
};

// A Huffman table in the form the decoder reads: a look-up of the first bits and, for longer codes, the
// largest code of each length.
struct JpegHuffmanTable {
  static constexpr int kLookupBits = 9;
  bool present = false;
  std::array<uint16_t, 1u << kLookupBits> lookup{};  // length << 8 | symbol; 0 = longer than the look-up
  std::array<JpegFastCoefficient, 1u << kLookupBits> fast{};  // for AC tables; read before `lookup`
  std::array<int32_t, 18> max_code{};                         // per length; -1 when the length has no code
  std::array<int32_t, 17> first_index{};  // index of the length's first symbol minus its first code
  std::array<uint8_t, kJpegMaxSymbols> symbols{};
};

struct JpegComponent {
  uint8_t id = 0, horizontal = 1, vertical = 1, quant = 0, dc = 0, ac = 0;
};

// What the marker scan found. The spans point into the caller's data.
struct JpegFrame {
  uint32_t width = 0, height = 0;
  std::array<JpegComponent, kJpegComponents> components{};
  std::array<std::array<uint16_t, kJpegBlock>, kJpegTableSlots> quant{};  // in zig-zag order
  std::array<bool, kJpegTableSlots> quant_present{};
  std::array<JpegHuffmanTable, kJpegTableSlots> dc{}, ac{};
  uint32_t quant_tables = 0, huffman_tables = 0;  // how many the data defined
  uint32_t restart_interval = 0;
  bool restart_segment = false;  // a DRI segment was seen, whatever its interval
  bool jfif = false;
  std::span<const uint8_t> scan;
};

// Walks the markers up to the scan. EFI_UNSUPPORTED for anything but one baseline three-component scan with
// every table it selects, a dimension of 0, or a malformed segment.
efi::Status ScanJpeg(std::span<const uint8_t> data, JpegFrame* frame);
// The luminance sampling as horizontal << 4 | vertical (0x11, 0x21, 0x12, 0x22); 0 when the decoder does not
// take it.
uint8_t JpegSampling(const JpegFrame& frame);
// Whether the data defined exactly one table set: two quantisation tables (luminance, chrominance) and a DC
// and an AC Huffman table for each.
bool JpegHasOneTableSet(const JpegFrame& frame);

// Writes width x height pixels (alpha << 24 | 0xRRGGBB) into rows of `stride` pixels. Returns false when the
// scan data ended or broke before the last block (what was decoded stays written; the rest stays as it was).
bool DecodeJpegFrame(const JpegFrame& frame, uint32_t* pixels, size_t stride, uint8_t alpha);

// The logo's form: graphics-output pixels, Reserved 0, top row first. *pixels null: a new pool buffer (its
// size in *pixels_size); else the caller's buffer of *pixels_size bytes, never freed here, and
// EFI_BUFFER_TOO_SMALL with the size needed when it cannot hold width x height pixels. Takes 4:4:4 and 4:2:0;
// anything else is EFI_UNSUPPORTED. Broken scan data leaves the rest of the picture black.
efi::Status DecodeJpeg(const void* image, size_t image_size, void** pixels, size_t* pixels_size,
                       uint32_t* height, uint32_t* width, uint32_t* row_width);

}  // namespace boot
