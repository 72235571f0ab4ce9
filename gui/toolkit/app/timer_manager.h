// CTimerManager: widget timers and callback timers on a 100 ms tick, itself one periodic timer of the
// application. Both tables hold their targets weakly: a timer whose widget or callback object is gone never
// fires again and its entry is free. A session's timers go with its context.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gui/toolkit/app/listeners.h"
#include "gui/toolkit/core/ref_counted.h"

namespace gui {

class CGuiApplication;
class CWidget;

inline constexpr uint32_t kTimerTickMs = 100;

// A timer as its owner keeps it; kNoTimer means none.
using TimerId = int32_t;
inline constexpr TimerId kNoTimer = -1;

class ITimerCallback : public CWeakTarget {
 public:
  virtual void OnTimerTick() = 0;

 protected:
  ~ITimerCallback() = default;
};

class CTimerManager : public IPeriodicTimer {
 public:
  explicit CTimerManager(CGuiApplication& application);
  ~CTimerManager();

  // Each table holds this many timers; a timer asked for beyond them is kNoTimer and never fires.
  static constexpr size_t kTimersPerTable = 64;
  // Calls widget->Timer(id) every `period_ticks` ticks.
  TimerId AddWidgetTimer(CWidget* widget, int32_t period_ticks, int32_t id);
  TimerId AddCallbackTimer(ITimerCallback* callback, int32_t period_ticks);
  // Points the widget timer `id` that calls `from` at `to`, keeping its period and count; false (nothing
  // moved) when that timer no longer calls `from` (its widget went and the entry may serve another).
  bool MoveWidgetTimer(TimerId id, const CWidget* from, CWidget* to);
  // Cancelling kNoTimer or an unknown id does nothing.
  void Cancel(TimerId id);
  void CancelCallback(ITimerCallback* callback);
  void Tick() override;
  size_t active() const;
  // The manager's entry among the application's periodic timers; -1 when that table was full (no tick).
  int32_t periodic_slot() const { return periodic_slot_; }

 private:
  static constexpr TimerId kCallbackBit = TimerId(0x40000000);
  struct WidgetTimer {
    bool active;
    CWeakPtr<CWidget> widget;
    int32_t period, countdown, id;
  };
  struct CallbackTimer {
    bool active;
    CWeakPtr<ITimerCallback> callback;
    int32_t period, countdown;
    bool Live() const { return active && callback; }
  };

  CGuiApplication& application_;
  std::vector<WidgetTimer> widget_timers_;
  std::vector<CallbackTimer> callback_timers_;
  int32_t periodic_slot_ = -1;
};

}  // namespace gui
