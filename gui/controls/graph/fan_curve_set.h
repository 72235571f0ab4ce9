// The fan record that the fan page and the board's modules share: 56 little-endian words. Each of the five
// curves is five points, temperatures then duties; the controls hold them as pixel coordinates.
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace gui {

enum class FanProfile : uint32_t { Standard = 0, Silent = 1, Turbo = 2, Manual = 3, FullSpeed = 4 };

class FanCurveSet {
 public:
  static constexpr size_t kWords = 56, kBytes = kWords * sizeof(uint32_t), kPoints = 5, kCurves = 5;
  static constexpr size_t kFanId = 0, kProfile = 1, kMode = 2, kFlags = 3, kFirstCurve = 4;
  static constexpr size_t kManualCurve = 4;
  static constexpr size_t kFanOffByte = 13;

  FanCurveSet() = default;
  // The record from its bytes; a short buffer leaves the missing words 0.
  static FanCurveSet FromBytes(std::span<const uint8_t> bytes);
  std::array<uint8_t, kBytes> Bytes() const;

  uint32_t word(size_t i) const { return words_[i]; }
  void SetWord(size_t i, uint32_t v) { words_[i] = v; }
  // Temperature (x) and duty (y) of point i of a curve.
  int32_t T(size_t curve, size_t i) const { return int32_t(words_[kFirstCurve + curve * 2 * kPoints + i]); }
  int32_t D(size_t curve, size_t i) const {
    return int32_t(words_[kFirstCurve + curve * 2 * kPoints + kPoints + i]);
  }
  void SetPoint(size_t curve, size_t i, int32_t t, int32_t d) {
    words_[kFirstCurve + curve * 2 * kPoints + i] = uint32_t(t);
    words_[kFirstCurve + curve * 2 * kPoints + kPoints + i] = uint32_t(d);
  }
  bool FanOff() const { return (words_[kFlags] >> 8 & 0xFF) != 0; }
  void SetFanOff(bool off) { words_[kFlags] = (words_[kFlags] & ~0xFF00u) | (off ? 0x100u : 0); }
  // The curve a profile draws, or none (kCurves) for a word that names no profile.
  static size_t CurveOf(uint32_t profile);

 private:
  std::array<uint32_t, kWords> words_{};
};

}  // namespace gui
