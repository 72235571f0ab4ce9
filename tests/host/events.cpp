// Events, timers and priority levels. Notifications run at their event's TPL as soon as the current TPL is
// below it, highest level first and in signalling order within a level, as in firmware.
#include "tests/host/internal/events.h"

#include <algorithm>

#include "tests/host/internal/parts.h"

namespace host {
namespace et = efi::event_type;

namespace {

// Event types that firmware accepts (besides combinations with kTimer and kRuntime).
constexpr uint32_t kSignalExitBootServices = 0x00000201;
constexpr uint32_t kSignalVirtualAddressChange = 0x60000202;
constexpr efi::Guid kExitBootServicesGroup = efi::MakeGuid("27ABF055-B1B8-4C26-8048-748F37BAA2DF");
constexpr efi::Guid kVirtualAddressChangeGroup = efi::MakeGuid("13FA7698-C831-49C7-87EA-8F43FCC25196");

}  // namespace

// The records are deleted directly rather than through Close, which would reach for other parts of
// the machine.
Events::~Events() {
  for (EventRecord* event : order_) delete event;
}

size_t Events::live(bool include_internal) const {
  return std::count_if(order_.begin(), order_.end(),
                       [&](EventRecord* event) { return include_internal || !event->internal; });
}

efi::Status Events::Create(uint32_t type, efi::Tpl tpl, efi::EventNotify notify, const void* context,
                           const efi::Guid* group, efi::Event* out, bool internal) {
  if (!out) return EFI_INVALID_PARAMETER;
  std::optional<efi::Guid> group_guid;
  if (group) group_guid = *group;
  // The special types are translated before the check for known bits, because the lowest bit of
  // 0x201 would fail it. As group members they are then reached by SignalGroup like events created
  // with that group.
  if (type == kSignalExitBootServices) {
    type = et::kNotifySignal;
    group_guid = kExitBootServicesGroup;
  } else if (type == kSignalVirtualAddressChange) {
    type = et::kNotifySignal | et::kRuntime;
    group_guid = kVirtualAddressChangeGroup;
  }
  constexpr uint32_t kKnown = et::kTimer | et::kRuntime | et::kNotifyWait | et::kNotifySignal;
  if (type & ~kKnown) return EFI_INVALID_PARAMETER;
  bool has_notify = (type & (et::kNotifyWait | et::kNotifySignal)) != 0;
  if ((type & et::kNotifyWait) && (type & et::kNotifySignal)) return EFI_INVALID_PARAMETER;
  if (has_notify) {
    // The level must lie strictly between application and high level. Dispatch runs only levels
    // above the current one, so a notification at application level would never run.
    if (!notify || tpl <= efi::kTplApplication || tpl >= efi::kTplHighLevel) return EFI_INVALID_PARAMETER;
  }
  auto* event =
      new EventRecord{type, tpl, has_notify ? notify : nullptr, const_cast<void*>(context), group_guid};
  event->internal = internal;
  live_.insert(event);
  // This list keeps the order of creation, in which the members of a group are signalled. An event
  // is in both collections until Close takes it out of both.
  order_.push_back(event);
  *out = event;
  return EFI_SUCCESS;
}

efi::Status Events::Close(efi::Event handle) {
  auto* event = static_cast<EventRecord*>(handle);
  if (!Valid(event)) return EFI_INVALID_PARAMETER;
  // A notification still waiting to run is dropped with the event; otherwise Dispatch would later
  // take a deleted record from the queue.
  for (auto& queue : pending_) queue.erase(std::remove(queue.begin(), queue.end(), event), queue.end());
  live_.erase(event);
  order_.erase(std::find(order_.begin(), order_.end(), event));
  P().handles.DropRegistrations(event);
  delete event;
  return EFI_SUCCESS;
}

void Events::CloseAllForReset() {
  // The events are collected first because Close removes entries from the list being walked.
  std::vector<EventRecord*> doomed;
  for (EventRecord* event : order_)
    if (!event->internal) doomed.push_back(event);
  for (EventRecord* event : doomed) efi::Ignore(Close(event));
  for (auto& queue : pending_) queue.clear();
  // Internal events live on. Their flags must be cleared along with the queues, or Queue would
  // take them for queued and never add them again.
  for (EventRecord* event : order_) event->queued = false;
  tpl_ = efi::kTplApplication;
}

void Events::Queue(EventRecord* event) {
  if (event->queued || !event->notify) return;
  event->queued = true;
  pending_[event->tpl].push_back(event);
}

void Events::SignalOne(EventRecord* event) {
  // Signalling again before the notification has run adds nothing, so two signals in a row give
  // one call.
  if (event->signaled) return;
  event->signaled = true;
  // A wait-type event is only marked as signalled; its notification is queued by Check instead.
  if (event->type & et::kNotifySignal) Queue(event);
}

efi::Status Events::Signal(efi::Event handle) {
  auto* event = static_cast<EventRecord*>(handle);
  if (!Valid(event)) return EFI_INVALID_PARAMETER;
  if (event->group) {
    // One member's signal reaches the whole group. All members are marked before Dispatch starts,
    // so a member with a higher level runs ahead of one that was created earlier.
    efi::Guid group = *event->group;
    for (EventRecord* member : order_)
      if (member->group && *member->group == group) SignalOne(member);
  } else {
    SignalOne(event);
  }
  Dispatch(tpl_);
  return EFI_SUCCESS;
}

void Events::SignalGroup(const efi::Guid& group) {
  for (EventRecord* member : order_)
    if (member->group && *member->group == group) SignalOne(member);
  Dispatch(tpl_);
}

void Events::Dispatch(efi::Tpl above) {
  efi::Tpl restore = tpl_;
  for (;;) {
    // The search starts from the top on each round, because the last notification may have queued
    // one at a higher level.
    efi::Tpl level = efi::kTplHighLevel;
    while (level > above && pending_[level].empty()) level--;
    if (level <= above) break;
    EventRecord* event = pending_[level].front();
    pending_[level].pop_front();
    // All changes to the record are made before the call, since the notification may close its own
    // event. Clearing the flags first also lets it signal the event again.
    event->queued = false;
    // Only signal-type events are cleared by their notification; wait-type ones by CheckEvent.
    if (event->type & et::kNotifySignal) event->signaled = false;
    // Calls made inside the notification dispatch only above this level. At level 8 a newly
    // signalled event at 16 runs at once, while another at 8 waits for this loop.
    tpl_ = level;
    event->notify(event, event->context);
  }
  tpl_ = restore;
}

efi::Tpl Events::Raise(efi::Tpl tpl) {
  efi::Tpl old = tpl_;
  if (tpl < old)
    Fail("RaiseTPL(%llu) below the current TPL %llu", (unsigned long long)tpl, (unsigned long long)old);
  if (tpl > efi::kTplHighLevel) Fail("RaiseTPL(%llu) above TPL_HIGH_LEVEL", (unsigned long long)tpl);
  // After a reported failure the level still stays in range: it neither drops below the old one
  // nor passes high level.
  tpl_ = std::min<efi::Tpl>(std::max(tpl, old), efi::kTplHighLevel);
  return old;
}

void Events::Restore(efi::Tpl tpl) {
  if (tpl > tpl_) {
    Fail("RestoreTPL(%llu) above the current TPL %llu", (unsigned long long)tpl, (unsigned long long)tpl_);
    return;
  }
  if (tpl < efi::kTplApplication) Fail("RestoreTPL(%llu) below TPL_APPLICATION", (unsigned long long)tpl);
  // Notifications above the new level run before it takes effect, as they would on the way down.
  tpl_ = std::max(tpl, efi::kTplApplication);
  // The wanted level is kept apart because Tick may run test actions that change the current one.
  efi::Tpl target = tpl_;
  Tick();
  Dispatch(target);
}

efi::Status Events::Check(efi::Event handle) {
  auto* event = static_cast<EventRecord*>(handle);
  // An event whose notification runs on signalling cannot be polled or waited for, as UEFI lays
  // down.
  if (!Valid(event) || (event->type & et::kNotifySignal)) return EFI_INVALID_PARAMETER;
  Tick();
  // Tick runs timers' notifications and test actions, which may have closed this event, so it is
  // looked up again before use. The same holds after the dispatch below.
  if (!Valid(event)) return EFI_INVALID_PARAMETER;
  if (!event->signaled && (event->type & et::kNotifyWait)) {
    // The notification of a wait-type event gets its chance to signal the event now, but only if
    // its level is above the current one.
    Queue(event);
    Dispatch(tpl_);
  }
  if (!Valid(event) || !event->signaled) return EFI_NOT_READY;
  // A successful check uses up the signal, so the next one needs a new signal.
  event->signaled = false;
  return EFI_SUCCESS;
}

efi::Status Events::Wait(uint64_t count, efi::Event* events, uint64_t* index) {
  if (tpl_ != efi::kTplApplication) {
    Fail("WaitForEvent at TPL %llu: firmware allows it only at TPL_APPLICATION", (unsigned long long)tpl_);
    return EFI_UNSUPPORTED;
  }
  if (!count || !events || !index) return EFI_INVALID_PARAMETER;
  for (;;) {
    for (uint64_t i = 0; i < count; i++) {
      efi::Status status = Check(events[i]);
      // Anything but "not ready" ends the wait, so an invalid event is reported with its index
      // too. If several events are signalled, the lowest index wins and the others keep their
      // signals.
      if (status != EFI_NOT_READY) {
        *index = i;
        return status;
      }
    }
    if (std::optional<uint64_t> next = NextDue()) {
      // Nothing sleeps here: the clock jumps to the next due time. A due time already past must
      // not turn the clock back.
      AdvanceTo(std::max(*next, now_));
      continue;
    }
    // A handler that returns true says it has supplied something, so the events are checked again.
    if (idle_ && idle_()) continue;
    Fail(
        "WaitForEvent on %llu event(s) can never end: no timer is armed, nothing is scheduled and no idle "
        "handler supplied an event (use Machine::Schedule, PressKey or OnIdle)",
        (unsigned long long)count);
    // Inside Run the scenario ends here; a test that called the service directly gets an error back.
    if (P().running()) P().Unwind(Outcome{Outcome::Kind::Stuck});
    return EFI_DEVICE_ERROR;
  }
}

efi::Status Events::SetTimer(efi::Event handle, efi::TimerDelay type, uint64_t trigger) {
  auto* event = static_cast<EventRecord*>(handle);
  if (!Valid(event) || !(event->type & et::kTimer)) return EFI_INVALID_PARAMETER;
  switch (type) {
    case efi::TimerDelay::Cancel:
      // Cancelling only disarms the timer; a signal already given and a notification already
      // queued remain.
      event->armed = false;
      return EFI_SUCCESS;
    case efi::TimerDelay::Relative:
      event->period = 0;
      break;
    case efi::TimerDelay::Periodic:
      // A period of zero stands for a single shot in FireDue, so a periodic timer asked for with
      // zero gets one tick instead.
      if (trigger == 0) trigger = kTickUnits;
      event->period = trigger;
      break;
    default:
      return EFI_INVALID_PARAMETER;
  }
  event->armed = true;
  // A relative delay of zero is due at once, but it fires at the next Tick and not inside this
  // call.
  event->trigger = now_ + trigger;
  return EFI_SUCCESS;
}

std::optional<uint64_t> Events::NextDue() const {
  std::optional<uint64_t> next;
  for (EventRecord* event : order_)
    if (event->armed && (!next || event->trigger < *next)) next = event->trigger;
  for (const Scheduled& item : scheduled_)
    if (!next || item.at < *next) next = item.at;
  // Zero means that no watchdog is set, so it must not be taken for the earliest time.
  if (watchdog_ && (!next || watchdog_ < *next)) next = watchdog_;
  return next;
}

bool Events::FireDue() {
  bool fired = false;
  {
    // Snapshot: a notification may create or close events. Signalling runs no notification, so nothing can
    // unwind while the snapshot lives.
    std::vector<EventRecord*> due;
    for (EventRecord* event : order_)
      if (event->armed && event->trigger <= now_) due.push_back(event);
    // Sorting by due time makes notifications of the same level run in the order in which their
    // timers ran out.
    std::sort(due.begin(), due.end(), [](EventRecord* a, EventRecord* b) { return a->trigger < b->trigger; });
    for (EventRecord* event : due) {
      if (!Valid(event) || !event->armed) continue;
      if (event->period) {
        event->trigger += event->period;
        // Missed periods fold into one signal. With period 10, trigger 100 and the clock at 135,
        // the next trigger would be 110, already past, so it becomes 145.
        if (event->trigger <= now_) event->trigger = now_ + event->period;
      } else {
        event->armed = false;
      }
      fired = true;
      SignalOne(event);
      if (event->group)
        for (EventRecord* member : order_)
          if (member->group && *member->group == *event->group) SignalOne(member);
    }
  }
  // Scheduled test actions due now, in order. The running one is held by the machine, not by this frame,
  // because it may end the scenario.
  for (;;) {
    auto it =
        std::min_element(scheduled_.begin(), scheduled_.end(), [](const Scheduled& a, const Scheduled& b) {
          // Actions scheduled for the same time run in the order in which they were scheduled.
          return a.at != b.at ? a.at < b.at : a.sequence < b.sequence;
        });
    if (it == scheduled_.end() || it->at > now_) break;
    // Kept in a list: a nested wait that runs later actions must not replace the one still running.
    running_actions_.push_back(std::move(it->action));
    std::function<void()>& action = running_actions_.back();
    // The entry is removed before the action runs, since the action may schedule others and so
    // make the iterator invalid.
    scheduled_.erase(it);
    action();
    running_actions_.pop_back();
    fired = true;
  }
  return fired;
}

void Events::Tick() {
  FireDue();
  Dispatch(tpl_);
}

void Events::AdvanceTo(uint64_t target) {
  for (;;) {
    std::optional<uint64_t> next = NextDue();
    if (!next || *next > target) break;
    // The clock stops at each due time on the way, so a notification sees its own time. With
    // timers at 10 and 30 and a target of 50, it reads 10, 30 and then 50.
    now_ = std::max(now_, *next);
    Tick();
    CheckTimeLimit();
  }
  // A notification may itself have stalled past the target, and time never goes back.
  now_ = std::max(now_, target);
  Tick();
  CheckTimeLimit();
}

void Events::Schedule(uint64_t at, std::function<void()> action) {
  scheduled_.push_back(Scheduled{at, sequence_++, std::move(action)});
}

void Events::CheckTimeLimit() {
  // Time limits apply only inside Run; a test that drives the clock directly is never unwound from
  // here.
  if (!P().running()) return;
  if (watchdog_ && now_ >= watchdog_) {
    // It is switched off before the reset, so that it cannot be found due a second time.
    watchdog_ = 0;
    P().machine.Reset(efi::ResetType::Cold, EFI_TIMEOUT);
  }
  if (now_ > time_limit_) P().Unwind(Outcome{Outcome::Kind::TimedOut});
}

// --- Boot Services slots ---
namespace {

Events& E() { return P().events; }

efi::Tpl EFIAPI RaiseTPL(efi::Tpl tpl) { return E().Raise(tpl); }
void EFIAPI RestoreTPL(efi::Tpl tpl) { E().Restore(tpl); }

efi::Status EFIAPI CreateEvent(uint32_t type, efi::Tpl tpl, efi::EventNotify notify, void* context,
                               efi::Event* event) {
  // The level check sits in the service slots, so the machine's own calls to Create are not held
  // to it.
  CheckTpl(efi::kTplNotify, "CreateEvent");
  return E().Create(type, tpl, notify, context, nullptr, event);
}

efi::Status EFIAPI CreateEventEx(uint32_t type, efi::Tpl tpl, efi::EventNotify notify, const void* context,
                                 const efi::Guid* group, efi::Event* event) {
  CheckTpl(efi::kTplNotify, "CreateEventEx");
  // The two special types have groups of their own and take none from the caller.
  if (group && (type == kSignalExitBootServices || type == kSignalVirtualAddressChange))
    return EFI_INVALID_PARAMETER;
  return E().Create(type, tpl, notify, context, group, event);
}

efi::Status EFIAPI SetTimer(efi::Event event, efi::TimerDelay type, uint64_t trigger) {
  CheckTpl(efi::kTplNotify, "SetTimer");
  return E().SetTimer(event, type, trigger);
}

efi::Status EFIAPI WaitForEvent(uint64_t count, efi::Event* events, uint64_t* index) {
  return E().Wait(count, events, index);
}

efi::Status EFIAPI SignalEvent(efi::Event event) { return E().Signal(event); }

efi::Status EFIAPI CloseEvent(efi::Event event) {
  CheckTpl(efi::kTplNotify, "CloseEvent");
  return E().Close(event);
}

efi::Status EFIAPI CheckEvent(efi::Event event) {
  CheckTpl(efi::kTplNotify, "CheckEvent");
  efi::Status status = E().Check(event);
  // A poll takes time, so that a loop polling a timer's event sees it fire.
  if (status == EFI_NOT_READY) E().AdvanceTo(E().now() + Events::kPollUnits);
  // The result is the one from before the clock moved: an event that fires during this poll is
  // reported by the next.
  return status;
}

efi::Status EFIAPI Stall(uint64_t microseconds) {
  // Timers, scheduled actions and time limits that fall within the stall take effect during it,
  // not after it.
  E().AdvanceTo(E().now() + microseconds * Events::kUnitsPerMicrosecond);
  return EFI_SUCCESS;
}

}  // namespace

void FillEventServices(efi::BootServices& bs) {
  bs.RaiseTPL.pointer = &RaiseTPL;
  bs.RestoreTPL.pointer = &RestoreTPL;
  bs.CreateEvent.pointer = &CreateEvent;
  bs.CreateEventEx.pointer = &CreateEventEx;
  bs.SetTimer.pointer = &SetTimer;
  bs.WaitForEvent.pointer = &WaitForEvent;
  bs.SignalEvent.pointer = &SignalEvent;
  bs.CloseEvent.pointer = &CloseEvent;
  bs.CheckEvent.pointer = &CheckEvent;
  bs.Stall.pointer = &Stall;
}

// --- The machine's direct access ---
void Machine::Advance(uint64_t microseconds) {
  parts_->events.AdvanceTo(parts_->events.now() + microseconds * Events::kUnitsPerMicrosecond);
}
// The division drops any part of a microsecond.
uint64_t Machine::now_us() const { return parts_->events.now() / Events::kUnitsPerMicrosecond; }
efi::Tpl Machine::tpl() const { return parts_->events.tpl(); }
void Machine::Schedule(uint64_t delay_us, std::function<void()> action) {
  parts_->events.Schedule(parts_->events.now() + delay_us * Events::kUnitsPerMicrosecond, std::move(action));
}
void Machine::OnIdle(std::function<bool()> idle) { parts_->events.OnIdle(std::move(idle)); }
void Machine::SignalGroup(const efi::Guid& group) { parts_->events.SignalGroup(group); }
// Internal events, such as the console's key waits, are left out, so the count covers only events
// made through the services.
size_t Machine::live_events() const { return parts_->events.live(false); }

}  // namespace host
