#include "gui/controls/graph/fan_curve_set.h"

#include "platform/byte_reader.h"

namespace gui {

FanCurveSet FanCurveSet::FromBytes(std::span<const uint8_t> bytes) {
  FanCurveSet set;
  platform::ByteReader reader(bytes);
  for (size_t i = 0; i < kWords && reader.remaining() >= sizeof(uint32_t); i++) set.words_[i] = reader.U32();
  return set;
}

std::array<uint8_t, FanCurveSet::kBytes> FanCurveSet::Bytes() const {
  std::array<uint8_t, kBytes> out{};
  for (size_t i = 0; i < kWords; i++)
    for (size_t b = 0; b < sizeof(uint32_t); b++)
      out[i * sizeof(uint32_t) + b] = uint8_t(words_[i] >> (8 * b));
  return out;
}

size_t FanCurveSet::CurveOf(uint32_t profile) {
  // Profiles and curves are numbered apart: Silent draws curve 2, Turbo curve 1.
  static constexpr size_t kCurveOfProfile[] = {0, 2, 1, 4, 3};
  return profile < std::size(kCurveOfProfile) ? kCurveOfProfile[profile] : kCurves;
}

}  // namespace gui
