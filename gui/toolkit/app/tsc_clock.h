// The millisecond clock on firmware: the time-stamp counter, calibrated once over a 1 ms Stall.
#pragma once
#include <cstdint>

#include "gui/toolkit/app/input_sources.h"

namespace gui {

class CTscClock : public IClock {
 public:
  uint64_t NowMs() override;
  uint64_t TicksPerSecond();
  // Milliseconds for a counter value at a given rate (0 when the rate is 0); the product stays in 64 bits.
  static uint64_t ToMilliseconds(uint64_t tsc, uint64_t rate);

 private:
  uint64_t rate_ = 0;
  bool calibrated_ = false;
};

}  // namespace gui
