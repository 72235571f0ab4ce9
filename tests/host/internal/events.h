// Events, timers, event groups and the task priority level, on the machine's virtual clock.
#pragma once
#include <array>
#include <deque>
#include <functional>
#include <list>
#include <optional>
#include <set>
#include <vector>

#include "platform/uefi/system_table.h"

namespace host {

struct EventRecord {
  uint32_t type;
  efi::Tpl tpl;
  efi::EventNotify notify;
  void* context;
  std::optional<efi::Guid> group;
  bool signaled = false;
  bool queued = false;    // its notification waits for the TPL to drop
  bool internal = false;  // the machine's own (a console's wait event); survives a reset
  // Timer state, in 100 ns units of the virtual clock.
  bool armed = false;
  uint64_t trigger = 0, period = 0;
};

class Events {
 public:
  static constexpr uint64_t kUnitsPerMicrosecond = 10;
  // Firmware's timer tick: a periodic timer of period 0 fires at this rate.
  static constexpr uint64_t kTickUnits = 100000;
  // What an unsuccessful poll (CheckEvent, an empty keyboard) costs: 10 us.
  static constexpr uint64_t kPollUnits = 10 * kUnitsPerMicrosecond;

  ~Events();

  efi::Status Create(uint32_t type, efi::Tpl tpl, efi::EventNotify notify, const void* context,
                     const efi::Guid* group, efi::Event* event, bool internal = false);
  efi::Status Close(efi::Event event);
  efi::Status Signal(efi::Event event);
  efi::Status Check(efi::Event event);
  efi::Status Wait(uint64_t count, efi::Event* events, uint64_t* index);
  efi::Status SetTimer(efi::Event event, efi::TimerDelay type, uint64_t trigger);
  bool Valid(efi::Event event) const { return live_.count(static_cast<EventRecord*>(event)) != 0; }
  size_t live(bool include_internal) const;
  void SignalGroup(const efi::Guid& group);
  // Closes every event that is not the machine's own, without running anything (a reset).
  void CloseAllForReset();

  efi::Tpl tpl() const { return tpl_; }
  efi::Tpl Raise(efi::Tpl tpl);
  void Restore(efi::Tpl tpl);
  void ForceTpl(efi::Tpl tpl) { tpl_ = tpl; }

  // Virtual time.
  uint64_t now() const { return now_; }
  // Moves the clock to `target` (100 ns units), signalling timers and running scheduled actions in order.
  void AdvanceTo(uint64_t target);
  // A timer point: signals the timers that are due now and runs the notifications the TPL allows.
  void Tick();
  void Nudge(uint64_t units) { now_ += units; }  // time passing without a timer point (counter reads)
  void Schedule(uint64_t at, std::function<void()> action);
  void OnIdle(std::function<bool()> idle) { idle_ = std::move(idle); }
  void set_time_limit(uint64_t units) { time_limit_ = units; }
  // The watchdog's expiry (0: disarmed); passing it resets the machine, as firmware's watchdog does.
  void set_watchdog(uint64_t deadline) { watchdog_ = deadline; }
  // Ends the running scenario when the clock has passed the limit or the watchdog has expired.
  void CheckTimeLimit();

 private:
  void Queue(EventRecord* event);
  void SignalOne(EventRecord* event);
  void Dispatch(efi::Tpl above);
  // The earliest armed timer or scheduled action, if any.
  std::optional<uint64_t> NextDue() const;
  bool FireDue();

  std::set<EventRecord*> live_;
  std::vector<EventRecord*> order_;
  std::array<std::deque<EventRecord*>, 32> pending_;
  efi::Tpl tpl_ = efi::kTplApplication;
  uint64_t now_ = 0;
  uint64_t time_limit_ = UINT64_MAX;
  uint64_t watchdog_ = 0;
  struct Scheduled {
    uint64_t at;
    uint64_t sequence;
    std::function<void()> action;
  };
  std::vector<Scheduled> scheduled_;
  // The actions running now, outermost first: one may wait, and so run the next ones, inside its own call.
  std::list<std::function<void()>> running_actions_;
  uint64_t sequence_ = 0;
  std::function<bool()> idle_;
};

}  // namespace host
