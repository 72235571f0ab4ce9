// CGuiApplication: the polled event loop of one session. Each pass runs the pending layout, paint and
// animation work, reads at most one key, polls the pointer once, runs the periodic timers, lets the front end
// and the engine do their per-pass work and runs the deferred updates. Dialogs run nested modal loops.
#pragma once
#include <cstdint>
#include <vector>

#include "gui/toolkit/app/event_hook.h"
#include "gui/toolkit/app/input_sources.h"
#include "gui/toolkit/app/listeners.h"

namespace gui {

class CGuiContext;

enum class LoopKind { Main, Modal };
enum class OnePass { Off, On };

class CGuiApplication {
 public:
  CGuiApplication(CGuiContext& context, IClock& clock);

  void SetKeySource(IKeySource* keys) { keys_ = keys; }
  void SetKeyMapper(IKeyMapper* mapper) { mapper_ = mapper; }
  void SetPointerProvider(IPointerProvider* pointer) { pointer_ = pointer; }
  void SetLoopClient(ILoopClient* client) { client_ = client; }
  IClock& clock() { return clock_; }

  void RunEventLoop();
  void RunModalLoop();
  void RunPass(LoopKind kind);
  // Lays out and paints what changed, and runs the deferred updates: no key, pointer or timer is read, so no
  // handler runs. For progress shown from inside work that input must not interrupt (a download, a flash).
  void RunPaintPass();
  void Quit() { quit_ = true; }
  bool quitting() const { return quit_; }
  void EndModal() { modal_done_ = true; }
  // While on, a modal loop runs exactly one pass per call (a progress box driven from outside).
  void SetOnePass(OnePass one_pass) { one_pass_ = one_pass; }

  // At most this many hooks are registered at once.
  static constexpr size_t kMostEventHooks = 10;
  // Registers `hook` for `type` once: a second registration of the same pair returns the first index. -1
  // when the table is full: the hook is then never fired.
  int32_t AddEventHook(IEventHook* hook, EventHookType type, uint32_t value);
  void RemoveEventHooks(IEventHook* hook);
  void FireEventHooks(EventHookType type);
  // Raises the pending flag of a pass kind (the compositor and the animations ask for their passes).
  void RequestPass(EventHookType type);
  // Runs a pending layout at once and the animation hooks after it, so that animations started in the middle
  // of a pass take their first step on the new layout in this pass rather than in the next. False, and
  // nothing run, when no layout was pending.
  bool FlushPendingLayout();

  bool PollKeys();
  // Reads and forgets every key waiting in the key source.
  void DropPendingKeys();
  bool PollPointer();
  void RunPeriodicTimers();
  void DispatchKey();
  const KeyRecord& LastKey() const { return key_; }

  // The registrations below give the entry's index, or -1 when the table is full (or the period is 0): the
  // object then gets no events. Registering an object again gives its present index. The key listeners
  // are not bounded: the frame, its pages and every open popup each listen for keys, and a popup opened
  // over a full table would never see its Enter or Esc.
  static constexpr size_t kMostPointerListeners = 5, kMostPeriodicTimers = 20;
  int32_t AddKeyListener(IKeyListener* listener);
  void RemoveKeyListener(IKeyListener* listener);
  int32_t AddPointerListener(IPointerListener* listener);
  void RemovePointerListener(IPointerListener* listener);
  bool HasPointerListener(const IPointerListener* listener) const;
  bool HasKeyListener(const IKeyListener* listener) const;
  int32_t AddPeriodicTimer(IPeriodicTimer* timer, uint32_t period_ms);
  void RemovePeriodicTimer(IPeriodicTimer* timer);

  // Ends every pointer interaction in progress without a click (the page changes).
  void CancelPointerInput();
  void ResetPointerHover();

  int32_t PointerX() const { return pointer_x_; }
  int32_t PointerY() const { return pointer_y_; }
  bool LeftHeld() const { return left_held_; }
  // The pointer provider's own answer, read now; false without one.
  bool PointerButtonHeld() const { return pointer_ && pointer_->ButtonHeld(); }
  void ClearLeftHeld() { left_held_ = false; }

 private:
  struct Hook {
    IEventHook* hook;
    EventHookType type;
    uint32_t value;
  };
  struct Timer {
    CWeakPtr<IPeriodicTimer> timer;
    uint32_t period_ms;
    uint64_t last_run_ms;
  };
  // False for no key, and for a record that only exposes the key state.
  bool ReadOneKey(KeyRecord& key);
  void RunButtonStateMachine(const PointerState& state);
  void MoveCursor();
  template <class F>
  void EachPointerListener(F&& call);

  CGuiContext& context_;
  IClock& clock_;
  IKeySource* keys_ = nullptr;
  IKeyMapper* mapper_ = nullptr;
  IPointerProvider* pointer_ = nullptr;
  ILoopClient* client_ = nullptr;

  bool quit_ = false, modal_done_ = false;
  OnePass one_pass_ = OnePass::Off;
  bool layout_pending_ = false, paint_pending_ = false, animation_pending_ = false;
  KeyRecord key_;
  int32_t pointer_x_ = 0, pointer_y_ = 0;
  bool left_held_ = false, right_held_ = false, other_held_ = false;
  std::vector<CWeakPtr<IKeyListener>> key_listeners_;
  std::vector<CWeakPtr<IPointerListener>> pointer_listeners_;
  std::vector<Timer> timers_;
  std::vector<Hook> hooks_;
};

}  // namespace gui
