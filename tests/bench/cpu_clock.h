// The processor time of the calling thread as a steady clock. The benchmarks time single steps with it, so
// that the machine's other work (a parallel build, other tests) does not count against a step: preemption
// stops this clock, while the wall clock runs on.
#pragma once
#include <time.h>

#include <chrono>
#include <cstdint>

namespace bench {

struct ThreadCpuClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<ThreadCpuClock>;
  static constexpr bool is_steady = true;

  static time_point now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
  }
};

}  // namespace bench
