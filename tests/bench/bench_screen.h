// What the screen benchmarks share: a 1024 x 768 display that only counts the pixels sent to it, a clock
// that the benchmark moves by hand, and a measured span of processor time in milliseconds.
#pragma once
#include <chrono>
#include <cstdint>

#include "gui/toolkit/app/input_sources.h"
#include "gui/toolkit/render/display.h"
#include "tests/bench/cpu_clock.h"

namespace bench {

// Steps are timed in the thread's processor time (see cpu_clock.h).
using Clock = ThreadCpuClock;
inline constexpr uint32_t kWidth = 1024, kHeight = 768;

inline double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class BenchDisplay : public gui::IDisplay {
 public:
  uint32_t width() const override { return kWidth; }
  uint32_t height() const override { return kHeight; }
  void Blit(const uint32_t*, uint32_t, const gui::Rect& area) override {
    pixels_sent += uint64_t(area.width()) * uint64_t(area.height());
  }
  bool ReadBack(uint32_t*) override { return false; }
  uint64_t pixels_sent = 0;
};

struct BenchClock : gui::IClock {
  uint64_t NowMs() override { return now; }
  uint64_t now = 0;
};

}  // namespace bench
