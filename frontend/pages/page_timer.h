// The page timer: one widget timer of the session that ticks once a second on the page shown. The first page
// shown takes a slot for it; every page shown after gets the same timer, its count running on, rather than
// one of its own. When every widget-timer slot was taken at that first show, no page timer runs all session
// (the pages show all the same, without their timed refreshes).
#pragma once
#include <cstdint>

#include "gui/toolkit/app/timer_manager.h"
#include "gui/toolkit/core/ref_counted.h"
#include "gui/toolkit/core/widget.h"

namespace frontend::pages {

class CPageTimer {
 public:
  // In ticks of the timer service: one second.
  static constexpr int32_t kPeriodTicks = 10;
  static constexpr uint32_t kPeriodMs = uint32_t(kPeriodTicks) * gui::kTimerTickMs;
  // The id the page widget's container is given at each tick.
  static constexpr int32_t kTimerId = 23;

  explicit CPageTimer(gui::CTimerManager& timers) : timers_(timers) {}
  ~CPageTimer() { timers_.Cancel(slot_); }
  CPageTimer(const CPageTimer&) = delete;
  CPageTimer& operator=(const CPageTimer&) = delete;

  // The page whose widget is `page` is the one shown now: the timer ticks on it from here on. Nothing for a
  // page without a widget.
  void MoveTo(gui::CWidget* page);
  // The slot taken (gui::kNoTimer before the first page, or when none was free).
  gui::TimerId slot() const { return slot_; }
  bool registered() const { return registered_; }
  bool On(const gui::CWidget* page) const { return page && page_.get() == page; }

 private:
  gui::CTimerManager& timers_;
  gui::TimerId slot_ = gui::kNoTimer;
  bool registered_ = false;
  gui::CWeakPtr<gui::CWidget> page_;
};

// The running session's page timer (null between sessions).
CPageTimer* CurrentPageTimer();

}  // namespace frontend::pages
