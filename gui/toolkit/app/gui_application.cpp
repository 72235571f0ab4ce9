#include "gui/toolkit/app/gui_application.h"

#include <algorithm>
#include <cstdint>

#include "gui/toolkit/app/time_marks.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/update_list.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/input/pointer_dispatcher.h"
#include "gui/toolkit/render/compositor.h"
#include "platform/uefi/key_code.h"
#include "platform/uefi/simple_text.h"

namespace gui {

namespace {
// Press point that CancelPointerInput gives the dispatcher, far enough from (0, 0) that no click results.
constexpr int32_t kCancelPressPoint = 100;
}  // namespace

CGuiApplication::CGuiApplication(CGuiContext& context, IClock& clock) : context_(context), clock_(clock) {}

void CGuiApplication::RunEventLoop() {
  quit_ = false;
  do RunPass(LoopKind::Main);
  while (!quit_);
}

void CGuiApplication::RunModalLoop() {
  modal_done_ = false;
  do {
    RunPass(LoopKind::Modal);
    if (one_pass_ == OnePass::On) modal_done_ = true;
  } while (!modal_done_);
}

void CGuiApplication::RunPass(LoopKind kind) {
  uint64_t pass_start = marks::BeginPass();
  if (layout_pending_) {
    layout_pending_ = false;
    FireEventHooks(EventHookType::Layout);
  }
  if (paint_pending_) {
    paint_pending_ = false;
    FireEventHooks(EventHookType::Paint);
  }
  if (animation_pending_) {
    animation_pending_ = false;
    FireEventHooks(EventHookType::Animation);
  }
  PollKeys();
  {
    marks::Span span(marks::Stage::Pointer);
    PollPointer();
  }
  {
    marks::Span span(marks::Stage::Timers);
    RunPeriodicTimers();
  }
  if (kind == LoopKind::Main && client_) {
    client_->ReshowPageIfAsked();
    client_->ApplyQueuedFormChanges();
  }
  if (client_) client_->RedrawIfOverdrawn();
  context_.updates().Run();
  if (kind == LoopKind::Main && pointer_) pointer_->PerPass();
  marks::EndPass(pass_start);
}

void CGuiApplication::RunPaintPass() {
  uint64_t pass_start = marks::BeginPass();
  layout_pending_ = false;
  FireEventHooks(EventHookType::Layout);
  paint_pending_ = false;
  FireEventHooks(EventHookType::Paint);
  context_.updates().Run();
  marks::EndPass(pass_start);
}

int32_t CGuiApplication::AddEventHook(IEventHook* hook, EventHookType type, uint32_t value) {
  for (size_t i = 0; i < hooks_.size(); i++)
    if (hooks_[i].hook == hook && hooks_[i].type == type) return int32_t(i);
  // An entry that a departed object left is taken again before the table grows.
  for (size_t i = 0; i < hooks_.size(); i++) {
    if (hooks_[i].hook) continue;
    hooks_[i] = {hook, type, value};
    return int32_t(i);
  }
  if (hooks_.size() == kMostEventHooks) return -1;
  hooks_.push_back({hook, type, value});
  return int32_t(hooks_.size() - 1);
}

void CGuiApplication::RemoveEventHooks(IEventHook* hook) {
  for (Hook& entry : hooks_)
    if (entry.hook == hook) entry.hook = nullptr;
}

void CGuiApplication::FireEventHooks(EventHookType type) {
  for (size_t i = 0; i < hooks_.size(); i++)
    if (hooks_[i].hook && hooks_[i].type == type) hooks_[i].hook->OnHook(type, hooks_[i].value);
}

void CGuiApplication::RequestPass(EventHookType type) {
  switch (type) {
    case EventHookType::Layout:
      layout_pending_ = true;
      break;
    case EventHookType::Paint:
      paint_pending_ = true;
      break;
    case EventHookType::Animation:
      animation_pending_ = true;
      break;
  }
}

bool CGuiApplication::FlushPendingLayout() {
  if (!layout_pending_) return false;
  // The layout runs rather than being dropped: its requester waits for it and asks no second time.
  layout_pending_ = false;
  FireEventHooks(EventHookType::Layout);
  animation_pending_ = false;
  FireEventHooks(EventHookType::Animation);
  return true;
}

bool CGuiApplication::ReadOneKey(KeyRecord& key) {
  if (!keys_->ReadKey(key)) return false;
  // A record with the key-state-exposed toggle bit and neither scan code nor character is no key.
  return !((key.toggle_state & efi::toggle_state::kKeyStateExposed) && key.scan_code == 0 &&
           key.character == 0);
}

void CGuiApplication::DropPendingKeys() {
  KeyRecord dropped;
  while (keys_ && ReadOneKey(dropped)) {
  }
}

bool CGuiApplication::PollKeys() {
  if (!keys_) return false;
  KeyRecord key;
  {
    marks::Span span(marks::Stage::Key);
    if (!ReadOneKey(key)) return false;
    // Only the first key of a burst counts; the drain ends at the first read that gives no key.
    if (keys_->burst() == KeyBurst::DropQueued) {
      KeyRecord dropped;
      while (ReadOneKey(dropped)) {
      }
    }
  }
  marks::KeyArrived();
  key_ = key;
  marks::Span span(marks::Stage::Dispatch);
  DispatchKey();
  return true;
}

void CGuiApplication::DispatchKey() {
  KeyRecord copy = key_;
  ActionCode action = mapper_ ? mapper_->Map(copy) : action::kNone;
  // A listener that a handler removed or destroyed is not called.
  std::vector<CWeakPtr<IKeyListener>> listeners = key_listeners_;
  for (const CWeakPtr<IKeyListener>& entry : listeners)
    if (IKeyListener* listener = entry.get(); listener && HasKeyListener(listener))
      listener->OnAction(action);
}

bool CGuiApplication::PollPointer() {
  if (!pointer_) return false;
  PointerState state;
  efi::Status status = pointer_->Poll(state);
  if (status != EFI_SUCCESS) return false;
  if (state.wheel_up || state.wheel_down) {
    // A wheel turn is an Up or Down key without modifiers, whatever the last key held.
    key_ = KeyRecord{};
    key_.scan_code = state.wheel_up ? efi::scan::kUp : efi::scan::kDown;
    DispatchKey();
    return true;
  }
  pointer_x_ = state.x, pointer_y_ = state.y;
  RunButtonStateMachine(state);
  MoveCursor();
  return true;
}

template <class F>
void CGuiApplication::EachPointerListener(F&& call) {
  std::vector<CWeakPtr<IPointerListener>> listeners = pointer_listeners_;
  for (const CWeakPtr<IPointerListener>& entry : listeners)
    if (IPointerListener* listener = entry.get(); listener && HasPointerListener(listener)) call(*listener);
}

void CGuiApplication::RunButtonStateMachine(const PointerState& state) {
  int32_t x = pointer_x_, y = pointer_y_;
  if (state.left) {
    bool was_left = left_held_, was_right = right_held_;
    left_held_ = true, right_held_ = false, other_held_ = false;
    EachPointerListener([&](IPointerListener& l) { was_left ? l.OnMove(x, y) : l.OnLeftPress(x, y); });
    if (was_right) EachPointerListener([&](IPointerListener& l) { l.OnRightRelease(x, y); });
  } else if (state.right) {
    bool was_left = left_held_, was_right = right_held_;
    right_held_ = true, left_held_ = false, other_held_ = false;
    EachPointerListener([&](IPointerListener& l) { was_right ? l.OnMove(x, y) : l.OnRightPress(x, y); });
    if (was_left) EachPointerListener([&](IPointerListener& l) { l.OnLeftRelease(x, y); });
  } else if (state.other) {
    bool was_left = left_held_, was_right = right_held_;
    other_held_ = true, left_held_ = false, right_held_ = false;
    EachPointerListener([&](IPointerListener& l) { l.OnOtherHeld(x, y); });
    // The left button is let go here too, so that a capture or a drag cannot stick.
    if (was_left) EachPointerListener([&](IPointerListener& l) { l.OnLeftRelease(x, y); });
    if (was_right) EachPointerListener([&](IPointerListener& l) { l.OnRightRelease(x, y); });
  } else {
    bool was_left = left_held_, was_right = right_held_;
    left_held_ = right_held_ = other_held_ = false;
    if (was_left) EachPointerListener([&](IPointerListener& l) { l.OnLeftRelease(x, y); });
    if (was_right) EachPointerListener([&](IPointerListener& l) { l.OnRightRelease(x, y); });
    EachPointerListener([&](IPointerListener& l) { l.OnMove(x, y); });
  }
}

void CGuiApplication::MoveCursor() {
  CRefPtr<CWidget> cursor(context_.compositor().cursor());
  if (cursor) cursor->SetPosition(pointer_x_, pointer_y_);
}

void CGuiApplication::RunPeriodicTimers() {
  uint32_t now = uint32_t(clock_.NowMs());
  for (size_t i = 0; i < timers_.size(); i++) {
    if (!timers_[i].timer || timers_[i].period_ms == 0) continue;
    int32_t elapsed = int32_t(now - uint32_t(timers_[i].last_run_ms));
    if (elapsed < int32_t(timers_[i].period_ms)) continue;
    int32_t n = elapsed / int32_t(timers_[i].period_ms);
    // Each call checks the entry again: a tick may remove its own timer, destroy it or reuse the entry.
    IPeriodicTimer* timer = timers_[i].timer.get();
    auto same = [&] { return i < timers_.size() && timers_[i].timer.get() == timer; };
    for (int32_t k = 0; k < n && same(); k++) timer->Tick();
    if (same()) timers_[i].last_run_ms += uint64_t(n) * timers_[i].period_ms;
  }
}

namespace {
// Entries of a listener table: registered once, removed by identity; an entry whose object is gone counts as
// free.
template <class T>
bool Holds(const std::vector<CWeakPtr<T>>& table, const T* listener) {
  return listener &&
         std::any_of(table.begin(), table.end(), [&](const CWeakPtr<T>& e) { return e.get() == listener; });
}

// The listener's place in the table, or -1 when the table is full: the listener then gets no events.
template <class T>
int32_t Register(std::vector<CWeakPtr<T>>& table, T* listener, size_t most) {
  std::erase_if(table, [](const CWeakPtr<T>& e) { return !e; });
  if (!listener) return -1;
  for (size_t i = 0; i < table.size(); i++)
    if (table[i].get() == listener) return int32_t(i);
  if (table.size() == most) return -1;
  table.emplace_back(listener);
  return int32_t(table.size() - 1);
}

template <class T>
void Unregister(std::vector<CWeakPtr<T>>& table, const T* listener) {
  std::erase_if(table, [&](const CWeakPtr<T>& e) { return !e || e.get() == listener; });
}
}  // namespace

int32_t CGuiApplication::AddKeyListener(IKeyListener* listener) {
  return Register(key_listeners_, listener, SIZE_MAX);
}

void CGuiApplication::RemoveKeyListener(IKeyListener* listener) { Unregister(key_listeners_, listener); }

bool CGuiApplication::HasKeyListener(const IKeyListener* listener) const {
  return Holds(key_listeners_, listener);
}

int32_t CGuiApplication::AddPointerListener(IPointerListener* listener) {
  return Register(pointer_listeners_, listener, kMostPointerListeners);
}

void CGuiApplication::RemovePointerListener(IPointerListener* listener) {
  Unregister(pointer_listeners_, listener);
}

bool CGuiApplication::HasPointerListener(const IPointerListener* listener) const {
  return Holds(pointer_listeners_, listener);
}

int32_t CGuiApplication::AddPeriodicTimer(IPeriodicTimer* timer, uint32_t period_ms) {
  if (period_ms == 0 || !timer) return -1;
  Timer entry{timer, period_ms, clock_.NowMs()};
  // An entry whose timer was removed or is gone is free again.
  for (size_t i = 0; i < timers_.size(); i++)
    if (!timers_[i].timer) {
      timers_[i] = entry;
      return int32_t(i);
    }
  if (timers_.size() == kMostPeriodicTimers) return -1;
  timers_.push_back(entry);
  return int32_t(timers_.size() - 1);
}

void CGuiApplication::RemovePeriodicTimer(IPeriodicTimer* timer) {
  for (Timer& entry : timers_)
    if (entry.timer.get() == timer) entry.timer = nullptr;
}

void CGuiApplication::CancelPointerInput() {
  CPointerDispatcher& dispatcher = context_.pointer();
  // Each release below lands far from the press point it is given, so none of them clicks.
  const std::optional<CPointerDispatcher::Point> remembered = dispatcher.PressPoint();
  const CPointerDispatcher::Point far_away{kCancelPressPoint, kCancelPressPoint};
  dispatcher.SetPressPoint(far_away);
  dispatcher.OnLeftRelease(0, 0);
  // Every other listener is a drag behaviour: it is let go and cut off.
  std::vector<CWeakPtr<IPointerListener>> others = pointer_listeners_;
  for (const CWeakPtr<IPointerListener>& entry : others) {
    IPointerListener* listener = entry.get();
    if (!listener || listener == &dispatcher || !HasPointerListener(listener)) continue;
    dispatcher.SetPressPoint(far_away);
    listener->OnLeftRelease(0, 0);
    RemovePointerListener(listener);
  }
  dispatcher.SetPressPoint(remembered);
  left_held_ = false;
}

void CGuiApplication::ResetPointerHover() {
  EachPointerListener([](IPointerListener& l) { l.ForgetHover(); });
}

}  // namespace gui
