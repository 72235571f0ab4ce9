#include "gui/toolkit/app/tsc_clock.h"

#include "platform/hardware.h"
#include "platform/system.h"

namespace gui {

namespace {
constexpr uint64_t kCalibrationStallUs = 1000;
constexpr uint64_t kMsPerSecond = 1000;
constexpr uint32_t kWideBits = 33;
}  // namespace

uint64_t CTscClock::TicksPerSecond() {
  // Once, even when the counter stood still over the stall: the clock then reads 0 from here on.
  if (!calibrated_) {
    calibrated_ = true;
    uint64_t first = platform::Hw().TimeStamp();
    efi::Ignore(platform::Boot().Stall(kCalibrationStallUs));
    uint64_t second = platform::Hw().TimeStamp();
    rate_ = (second - first) * kMsPerSecond;
  }
  return rate_;
}

uint64_t CTscClock::ToMilliseconds(uint64_t tsc, uint64_t rate) {
  if (rate == 0) return 0;
  uint64_t q = tsc / rate, r = tsc % rate;
  uint32_t top = r ? 63u - uint32_t(__builtin_clzll(r)) : 0;
  uint32_t s = top > kWideBits ? top - kWideBits : 0;
  return q * kMsPerSecond + ((r >> s) * kMsPerSecond) / (rate >> s);
}

uint64_t CTscClock::NowMs() { return ToMilliseconds(platform::Hw().TimeStamp(), TicksPerSecond()); }

}  // namespace gui
