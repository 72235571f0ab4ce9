// The marker scan of the JPEG decoder: frame, tables, restart interval and the start of the scan data.
#include <algorithm>

#include "boot/image/jpeg.h"
#include "platform/byte_reader.h"

namespace boot {
namespace {

constexpr uint8_t kMarker = 0xFF, kSoi = 0xD8, kEoi = 0xD9, kSof0 = 0xC0, kDht = 0xC4, kDqt = 0xDB,
                  kSos = 0xDA, kDri = 0xDD, kApp0 = 0xE0, kLastApp = 0xEF, kFirstReserved = 0xF0;
constexpr uint8_t kSamplePrecision = 8, kLastCoefficient = 63;
constexpr size_t kCodeCounts = 16;
constexpr uint8_t kJfif[] = {'J', 'F', 'I', 'F', 0};

// Most AC coefficients are short codes with a few extra bits: where both fit the look-up, one read gives the
// run and the finished value. End of block, the run of sixteen zeros and long pairs take the slow path.
void BuildFastCoefficients(JpegHuffmanTable* table) {
  constexpr int kBits = JpegHuffmanTable::kLookupBits;
  for (uint32_t look = 0; look < (1u << kBits); look++) {
    uint16_t entry = table->lookup[look];
    int length = entry >> 8, size = entry & 0x0F, run = (entry & 0xFF) >> 4;
    if (!entry || !size || length + size > kBits) continue;
    int32_t raw = int32_t(look >> (kBits - length - size)) & ((1 << size) - 1);
    int32_t value = raw < (1 << (size - 1)) ? raw - ((1 << size) - 1) : raw;
    table->fast[look] = {int16_t(value), uint8_t(run), uint8_t(length + size)};
  }
}

// Builds the decoder's form of one table from its expanded codes.
bool BuildHuffmanTable(std::span<const uint8_t> dht, JpegHuffmanTable* table) {
  JpegHuffmanCodes codes;
  size_t count = JpegExpandHuffmanTable(codes, dht);
  if (count == kJpegBadTable) return false;
  *table = JpegHuffmanTable{};
  table->max_code.fill(-1);
  for (size_t i = 0; i < count; i++) {
    const JpegHuffmanCode& c = codes[i];
    table->symbols[i] = uint8_t(c.symbol);
    // A code that does not fit its length (more codes than the length has room for) makes the table unusable.
    if (c.code >= (1u << c.length)) return false;
    if (table->max_code[c.length] < 0) table->first_index[c.length] = int32_t(i) - int32_t(c.code);
    table->max_code[c.length] = c.code;
    if (c.length <= JpegHuffmanTable::kLookupBits) {
      uint32_t shift = JpegHuffmanTable::kLookupBits - c.length;
      for (uint32_t fill = 0; fill < (1u << shift); fill++)
        table->lookup[(uint32_t(c.code) << shift) | fill] = uint16_t(c.length << 8 | c.symbol);
    }
  }
  BuildFastCoefficients(table);
  table->present = true;
  return true;
}

bool ReadHuffmanTables(platform::ByteReader segment, JpegFrame* f) {
  while (!segment.AtEnd()) {
    std::span<const uint8_t> rest = segment.Rest();
    uint8_t info = segment.U8();
    size_t kind = info >> 4, id = info & 0x0F;
    if (kind > 1 || id >= kJpegTableSlots) return false;
    size_t symbols = 0;
    for (size_t i = 0; i < kCodeCounts; i++) symbols += segment.U8();
    if (!segment.Skip(symbols)) return false;
    if (!BuildHuffmanTable(rest.first(1 + kCodeCounts + symbols), kind == 0 ? &f->dc[id] : &f->ac[id]))
      return false;
    f->huffman_tables++;
  }
  return segment.ok();
}

bool ReadQuantTables(platform::ByteReader segment, JpegFrame* f) {
  while (!segment.AtEnd()) {
    uint8_t info = segment.U8();
    size_t id = info & 0x0F;
    if ((info >> 4) != 0 || id >= kJpegTableSlots) return false;  // 8-bit tables only
    std::span<const uint8_t> values = segment.Bytes(kJpegBlock);
    if (values.size() != kJpegBlock) return false;
    for (size_t i = 0; i < kJpegBlock; i++) f->quant[id][i] = values[i];
    f->quant_present[id] = true;
    f->quant_tables++;
  }
  return segment.ok();
}

bool ReadFrame(platform::ByteReader s, JpegFrame* f) {
  if (s.U8() != kSamplePrecision) return false;
  f->height = s.Be16();
  f->width = s.Be16();
  if (s.U8() != kJpegComponents) return false;
  for (JpegComponent& c : f->components) {
    c.id = s.U8();
    uint8_t sampling = s.U8();
    c.horizontal = sampling >> 4;
    c.vertical = sampling & 0x0F;
    c.quant = s.U8();
    if (c.quant >= kJpegTableSlots) return false;
  }
  return s.ok() && s.AtEnd() && f->width && f->height;
}

bool ReadScanHeader(platform::ByteReader s, JpegFrame* f) {
  if (s.U8() != kJpegComponents) return false;
  for (JpegComponent& c : f->components) {
    uint8_t id = s.U8(), tables = s.U8();
    if (id != c.id) return false;
    c.dc = tables >> 4;
    c.ac = tables & 0x0F;
    if (c.dc >= kJpegTableSlots || c.ac >= kJpegTableSlots) return false;
  }
  // Baseline: the whole block in one scan, no successive approximation.
  if (s.U8() != 0 || s.U8() != kLastCoefficient || s.U8() != 0) return false;
  return s.ok() && s.AtEnd();
}

bool TablesPresent(const JpegFrame& f) {
  for (const JpegComponent& c : f.components)
    if (!f.quant_present[c.quant] || !f.dc[c.dc].present || !f.ac[c.ac].present) return false;
  return true;
}

}  // namespace

efi::Status ScanJpeg(std::span<const uint8_t> data, JpegFrame* frame) {
  if (!frame) return EFI_INVALID_PARAMETER;
  *frame = JpegFrame{};
  JpegFrame& f = *frame;
  platform::ByteReader r(data);
  if (r.U8() != kMarker || r.U8() != kSoi) return EFI_UNSUPPORTED;
  bool frame_seen = false;
  while (r.ok() && !r.AtEnd()) {
    if (r.U8() != kMarker) return EFI_UNSUPPORTED;
    uint8_t marker = r.U8();
    while (marker == kMarker && r.ok()) marker = r.U8();  // fill bytes before a marker
    if (!r.ok() || marker == kEoi) break;
    uint16_t length = r.Be16();
    if (length < sizeof(uint16_t)) return EFI_UNSUPPORTED;
    platform::ByteReader segment = r.Sub(length - sizeof(uint16_t));
    if (!r.ok()) return EFI_UNSUPPORTED;
    bool good = true;
    switch (marker) {
      case kSof0:
        good = !frame_seen && ReadFrame(segment, &f);
        frame_seen = true;
        break;
      case kDht:
        good = ReadHuffmanTables(segment, &f);
        break;
      case kDqt:
        good = ReadQuantTables(segment, &f);
        break;
      case kDri:
        f.restart_interval = segment.Be16();
        f.restart_segment = true;
        good = segment.ok();
        break;
      case kSos:
        if (!frame_seen || !ReadScanHeader(segment, &f) || !TablesPresent(f)) return EFI_UNSUPPORTED;
        f.scan = r.Rest();
        return EFI_SUCCESS;
      case kApp0: {
        std::span<const uint8_t> id = segment.Bytes(sizeof(kJfif));
        // Once a JFIF header was seen the file stays JFIF: an extension segment (JFXX) may follow it.
        f.jfif = f.jfif || (id.size() == sizeof(kJfif) && std::equal(id.begin(), id.end(), kJfif));
        break;
      }
      default:
        // Other application and reserved segments are passed over; other frame kinds (progressive,
        // lossless, arithmetic), DNL, hierarchical and stray markers are not decoded.
        good = (marker > kApp0 && marker <= kLastApp) || marker >= kFirstReserved;
        break;
    }
    if (!good) return EFI_UNSUPPORTED;
  }
  return EFI_UNSUPPORTED;  // no scan
}

bool JpegHasOneTableSet(const JpegFrame& f) {
  constexpr uint32_t kQuantTables = 2, kHuffmanTables = 4;
  return f.quant_tables == kQuantTables && f.huffman_tables == kHuffmanTables;
}

uint8_t JpegSampling(const JpegFrame& f) {
  for (size_t i = 1; i < kJpegComponents; i++)
    if (f.components[i].horizontal != 1 || f.components[i].vertical != 1) return 0;
  const JpegComponent& y = f.components[0];
  if (y.horizontal < 1 || y.horizontal > 2 || y.vertical < 1 || y.vertical > 2) return 0;
  return uint8_t(y.horizontal << 4 | y.vertical);
}

}  // namespace boot
