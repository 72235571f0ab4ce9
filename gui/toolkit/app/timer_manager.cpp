#include "gui/toolkit/app/timer_manager.h"

#include "gui/toolkit/app/gui_application.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

CTimerManager::CTimerManager(CGuiApplication& application) : application_(application) {
  periodic_slot_ = application_.AddPeriodicTimer(this, kTimerTickMs);
}

CTimerManager::~CTimerManager() { application_.RemovePeriodicTimer(this); }

TimerId CTimerManager::AddWidgetTimer(CWidget* widget, int32_t period_ticks, int32_t id) {
  if (!widget || period_ticks <= 0) return kNoTimer;
  WidgetTimer timer{true, widget, period_ticks, period_ticks, id};
  for (size_t i = 0; i < widget_timers_.size(); i++) {
    if (widget_timers_[i].active && widget_timers_[i].widget) continue;
    widget_timers_[i] = timer;
    return TimerId(i);
  }
  if (widget_timers_.size() == kTimersPerTable) return kNoTimer;
  widget_timers_.push_back(timer);
  return TimerId(widget_timers_.size() - 1);
}

TimerId CTimerManager::AddCallbackTimer(ITimerCallback* callback, int32_t period_ticks) {
  if (!callback || period_ticks <= 0) return kNoTimer;
  CallbackTimer timer{true, callback, period_ticks, period_ticks};
  for (size_t i = 0; i < callback_timers_.size(); i++) {
    if (callback_timers_[i].Live()) continue;
    callback_timers_[i] = timer;
    return kCallbackBit | TimerId(i);
  }
  if (callback_timers_.size() == kTimersPerTable) return kNoTimer;
  callback_timers_.push_back(timer);
  return kCallbackBit | TimerId(callback_timers_.size() - 1);
}

bool CTimerManager::MoveWidgetTimer(TimerId id, const CWidget* from, CWidget* to) {
  if (id < 0 || (id & kCallbackBit) || !from || !to) return false;
  size_t index = size_t(id);
  if (index >= widget_timers_.size()) return false;
  WidgetTimer& timer = widget_timers_[index];
  if (!timer.active || timer.widget.get() != from) return false;
  timer.widget = to;
  return true;
}

void CTimerManager::Cancel(TimerId id) {
  if (id < 0) return;
  size_t index = size_t(id & ~kCallbackBit);
  if (id & kCallbackBit) {
    if (index < callback_timers_.size()) {
      callback_timers_[index].active = false;
      callback_timers_[index].callback = nullptr;
    }
  } else if (index < widget_timers_.size()) {
    widget_timers_[index].active = false;
    widget_timers_[index].widget = nullptr;
  }
}

void CTimerManager::CancelCallback(ITimerCallback* callback) {
  for (CallbackTimer& timer : callback_timers_)
    if (timer.callback.get() == callback) {
      timer.active = false;
      timer.callback = nullptr;
    }
}

size_t CTimerManager::active() const {
  size_t n = 0;
  for (const WidgetTimer& t : widget_timers_) n += t.active && t.widget;
  for (const CallbackTimer& t : callback_timers_) n += t.Live();
  return n;
}

void CTimerManager::Tick() {
  // Handlers may add and cancel timers: index the tables afresh each time.
  for (size_t i = 0; i < widget_timers_.size(); i++) {
    WidgetTimer& timer = widget_timers_[i];
    if (!timer.active) continue;
    CRefPtr<CWidget> widget = timer.widget.Lock();
    if (!widget) {
      timer.active = false;
      continue;
    }
    if (--timer.countdown > 0) continue;
    timer.countdown = timer.period;
    widget->Timer(timer.id);
  }
  for (size_t i = 0; i < callback_timers_.size(); i++) {
    CallbackTimer& timer = callback_timers_[i];
    if (!timer.active) continue;
    ITimerCallback* callback = timer.callback.get();
    if (!callback) {
      timer.active = false;
      continue;
    }
    if (--timer.countdown > 0) continue;
    timer.countdown = timer.period;
    callback->OnTimerTick();
  }
}

}  // namespace gui
