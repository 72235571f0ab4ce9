// The board's order of display modes: the first mode 1024 pixels wide must be 1024 x 768, which the setup
// program's graphical screens are drawn for. The stock list has 1024 x 600 first. Free of firmware calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace board {

struct Resolution {
  uint32_t width = 0, height = 0;  // 0 x 0 for a mode that could not be queried
  bool operator==(const Resolution&) const = default;
};

inline constexpr Resolution kDesignResolution{1024, 768};

// Our mode numbers map onto the real ones by one swap (so the map is its own inverse): the first mode of the
// design width trades places with the first mode of the design resolution. Modes past kMaxModes keep their
// numbers.
class ModeMap {
 public:
  static constexpr size_t kMaxModes = 128;

  // `modes` lists the real modes in their order.
  explicit ModeMap(std::span<const Resolution> modes);
  uint32_t ToReal(uint32_t ours) const { return ours < kMaxModes ? map_[ours] : ours; }
  uint32_t FromReal(uint32_t real) const { return ToReal(real); }
  bool identity() const { return identity_; }
  // The two real modes that trade places (both 0 for the identity).
  uint32_t swapped_wide() const { return swapped_[0]; }
  uint32_t swapped_design() const { return swapped_[1]; }

 private:
  uint32_t map_[kMaxModes];
  uint32_t swapped_[2] = {0, 0};
  bool identity_ = true;
};

}  // namespace board
