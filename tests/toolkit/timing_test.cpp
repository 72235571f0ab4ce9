// Periodic timers, widget timers, animations and the modal loop.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gui/toolkit/app/animation.h"
#include "gui/toolkit/app/time_marks.h"
#include "gui/toolkit/app/tsc_clock.h"
#include "platform/hardware.h"
#include "tests/host/machine.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

using TimingTest = Session;

struct Ticker final : IPeriodicTimer {
  void Tick() override { ticks++; }
  int ticks = 0;
};

TEST_F(TimingTest, LatePassesCatchUpMissedPeriodsAndKeepThePhase) {
  Ticker t;
  app().AddPeriodicTimer(&t, 100);
  clock.now += 350;
  Passes(1);
  EXPECT_EQ(t.ticks, 3);
  clock.now += 50;
  Passes(1);
  EXPECT_EQ(t.ticks, 4);
  app().RemovePeriodicTimer(&t);
}

TEST_F(TimingTest, WidgetTimerFiresEveryPeriodUntilItsWidgetGoes) {
  ProbeContainer* p = Probe(0, 0, 10, 10);
  TimerId id = context->timers().AddWidgetTimer(p->widget(), 10, 5);
  for (int i = 0; i < 20; i++) {
    clock.now += kTimerTickMs;
    Passes(1);
  }
  EXPECT_EQ(p->events, (std::vector<std::string>{"timer 5", "timer 5"}));
  p->widget()->RemoveFromParent();
  clock.now += 20 * kTimerTickMs;
  Passes(1);
  EXPECT_EQ(context->timers().active(), 0u);
  // Cancelling what is already gone, or nothing at all, is harmless.
  context->timers().Cancel(id);
  context->timers().Cancel(kNoTimer);
}

struct Listener final : IKeyListener, IPointerListener {
  void OnAction(ActionCode action) override { heard++; }
  void OnMove(int32_t x, int32_t y) override { heard++; }
  int heard = 0;
};

// An object that goes without unregistering is skipped by every table, and its entries are free again.
TEST_F(TimingTest, TargetsThatGoWithoutUnregisteringAreNeverCalled) {
  auto ticker = std::make_unique<Ticker>();
  auto listener = std::make_unique<Listener>();
  app().AddPeriodicTimer(ticker.get(), 100);
  app().AddKeyListener(listener.get());
  app().AddPointerListener(listener.get());
  keys.Press(efi::scan::kDown);
  pointer.Move(5, 5);
  clock.now += 100;
  Passes(1);
  EXPECT_EQ(ticker->ticks, 1);
  EXPECT_EQ(listener->heard, 2);
  ticker.reset();
  listener.reset();
  keys.Press(efi::scan::kDown);
  pointer.Move(6, 6);
  clock.now += 300;
  Passes(1);
  EXPECT_FALSE(app().HasPointerListener(nullptr));
  Ticker next;
  app().AddPeriodicTimer(&next, 100);
  clock.now += 100;
  Passes(1);
  EXPECT_EQ(next.ticks, 1);
  app().RemovePeriodicTimer(&next);
}

struct Callback : CContainer, ITimerCallback {
  explicit Callback(CWidget* parent) : CContainer(parent) {}
  void OnTimerTick() override { ticks++; }
  int ticks = 0;
};

TEST_F(TimingTest, ACallbackTimerEndsWithItsObject) {
  size_t before = context->timers().active();
  auto* target = new Callback(content());
  context->timers().AddCallbackTimer(target, 1);
  clock.now += kTimerTickMs;
  Passes(1);
  EXPECT_EQ(target->ticks, 1);
  EXPECT_EQ(context->timers().active(), before + 1);
  target->widget()->RemoveFromParent();
  clock.now += 3 * kTimerTickMs;
  Passes(1);
  EXPECT_EQ(context->timers().active(), before);
}

struct Recorder : IAnimationClient {
  void OnAnimationStarted(uint32_t id) override { started++; }
  void OnAnimationFinished(uint32_t id) override {
    finished++;
    if (on_finish) on_finish();
  }
  void OnAnimationStep(uint32_t id, double eased) override { last = eased; }
  int started = 0, finished = 0;
  double last = -1;
  std::function<void()> on_finish;
};

TEST_F(TimingTest, AnimationRunsResumesAndRestarts) {
  Recorder r;
  CAnimation a(context->animations(), r, 1, 400);
  a.Start();
  Passes(1);
  clock.now += 100;
  Passes(1);
  EXPECT_DOUBLE_EQ(r.last, 0.25);
  a.Stop();
  Passes(1);
  clock.now += 1000;
  Passes(1);
  a.Resume();
  context->animations().Wake();
  Passes(1);
  EXPECT_DOUBLE_EQ(r.last, 0.25);
  a.Start();
  Passes(1);
  EXPECT_DOUBLE_EQ(r.last, 0.0);
  EXPECT_EQ(context->animations().registered(), 1u);
  clock.now += 400;
  Passes(2);
  EXPECT_DOUBLE_EQ(r.last, 1.0);
  EXPECT_EQ(r.finished, 1);
  EXPECT_FALSE(a.running());
}

// A delayed run stands at 0 until its delay is over and then runs its whole duration; each key point fires
// once, on the first tick at or after its time.
TEST_F(TimingTest, AnimationDelayAndKeyPoints) {
  struct KeyRecorder final : Recorder {
    void OnAnimationKeyPoint(uint32_t, uint32_t index) override { points.push_back(index); }
    std::vector<uint32_t> points;
  } r;
  CAnimation a(context->animations(), r, 1, 400);
  a.SetDelay(200);
  a.SetKeyPoint(0, 300);
  a.SetKeyPoint(3, 100);
  a.Start();
  Passes(1);
  clock.now += 100;
  Passes(1);
  EXPECT_DOUBLE_EQ(r.last, 0.0);
  EXPECT_EQ(r.points, (std::vector<uint32_t>{3}));
  clock.now += 200;
  Passes(1);
  EXPECT_DOUBLE_EQ(r.last, 0.25);
  EXPECT_EQ(r.points, (std::vector<uint32_t>{3, 0}));
  clock.now += 250;
  Passes(1);
  EXPECT_DOUBLE_EQ(r.last, 0.875);
  EXPECT_EQ(r.finished, 0);
  clock.now += 50;
  Passes(2);
  EXPECT_EQ(r.finished, 1);
  EXPECT_EQ(r.points.size(), 2u);
}

TEST_F(TimingTest, AnimationDestroyedByItsOwnClientWhenItEnds) {
  Recorder r;
  auto* a = new CAnimation(context->animations(), r, 1, 100);
  r.on_finish = [&] { delete a; };
  a->Start();
  clock.now += 200;
  Passes(3);
  EXPECT_EQ(r.finished, 1);
  EXPECT_EQ(context->animations().registered(), 0u);
}

TEST_F(TimingTest, NoMoreThanTheSlotLimitRun) {
  Recorder r;
  std::vector<std::unique_ptr<CAnimation>> all;
  for (size_t i = 0; i <= kAnimationSlots; i++) {
    all.push_back(std::make_unique<CAnimation>(context->animations(), r, uint32_t(i), 100));
    all.back()->Start();
  }
  EXPECT_FALSE(all.back()->HasSlot());
  EXPECT_TRUE(all.front()->HasSlot());
}

TEST_F(TimingTest, OnePassModalLoopReturnsAfterOnePass) {
  Ticker t;
  app().AddPeriodicTimer(&t, 1);
  app().SetOnePass(OnePass::On);
  clock.now += 1;
  app().RunModalLoop();
  EXPECT_EQ(t.ticks, 1);
  app().SetOnePass(OnePass::Off);
  app().RemovePeriodicTimer(&t);
}

struct HookLog : IEventHook {
  void OnHook(EventHookType type, uint32_t) override { fired.push_back(type); }
  std::vector<EventHookType> fired;
};

// A layout pending in the middle of a pass runs at once, the animation hooks after it; it is not run a second
// time by the next pass, and a later change is laid out and drawn as ever.
TEST_F(TimingTest, APendingLayoutFlushedMidPassRunsOnceAndThenTheAnimations) {
  HookLog log;
  app().AddEventHook(&log, EventHookType::Layout, 0);
  app().AddEventHook(&log, EventHookType::Animation, 0);
  ProbeContainer* p = Probe(0, 0, 20, 20, 0xFF0000FF);
  Passes(2);
  log.fired.clear();
  EXPECT_FALSE(app().FlushPendingLayout());
  EXPECT_TRUE(log.fired.empty());

  p->colour = 0xFF00FF00;
  p->widget()->RequestRender();
  EXPECT_TRUE(app().FlushPendingLayout());
  EXPECT_EQ(log.fired, (std::vector<EventHookType>{EventHookType::Layout, EventHookType::Animation}));
  Passes(1);
  EXPECT_EQ(log.fired.size(), 2u);
  EXPECT_EQ(display.Pixel(10, 10) & 0xFFFFFF, 0x00FF00u);
  p->colour = 0xFFFF0000;
  p->widget()->RequestRender();
  Passes(2);
  EXPECT_EQ(display.Pixel(10, 10) & 0xFFFFFF, 0xFF0000u);
  app().RemoveEventHooks(&log);
}

// The hook table is bounded; an entry its object gave up is taken again.
TEST_F(TimingTest, TheHookTableFillsAndReusesFreedEntries) {
  HookLog logs[CGuiApplication::kMostEventHooks + 1];
  int32_t last = -1;
  size_t added = 0;
  while (added < std::size(logs)) {
    int32_t index = app().AddEventHook(&logs[added], EventHookType::Paint, 0);
    if (index < 0) break;
    last = index;
    added++;
  }
  EXPECT_EQ(last, int32_t(CGuiApplication::kMostEventHooks) - 1);
  ASSERT_LT(added, std::size(logs));
  EXPECT_EQ(app().AddEventHook(&logs[added], EventHookType::Paint, 0), -1);
  app().RemoveEventHooks(&logs[0]);
  EXPECT_GE(app().AddEventHook(&logs[added], EventHookType::Paint, 0), 0);
  for (HookLog& log : logs) app().RemoveEventHooks(&log);
}

// The pointer-listener and periodic-timer tables are bounded: a registration beyond them gives -1 and no
// events, and an entry given up is taken again. Key listeners are never refused.
TEST_F(TimingTest, FullListenerAndTimerTablesRefuseTheNextObject) {
  struct Keys final : IKeyListener {
    void OnAction(ActionCode) override { keys++; }
    int keys = 0;
  };
  struct Pointers final : IPointerListener {};
  Keys keys[CGuiApplication::kMostPointerListeners + 1];
  Pointers pointers[CGuiApplication::kMostPointerListeners + 1];
  Ticker tickers[CGuiApplication::kMostPeriodicTimers + 1];
  std::vector<int32_t> key_ids, pointer_ids, timer_ids;
  for (Keys& k : keys) key_ids.push_back(app().AddKeyListener(&k));
  for (Pointers& p : pointers) pointer_ids.push_back(app().AddPointerListener(&p));
  for (Ticker& t : tickers) timer_ids.push_back(app().AddPeriodicTimer(&t, 100));
  // The session's own listeners and timer hold their entries first.
  EXPECT_EQ(std::count(key_ids.begin(), key_ids.end(), -1), 0);
  EXPECT_EQ(pointer_ids.back(), -1);
  EXPECT_EQ(timer_ids.back(), -1);
  EXPECT_EQ(timer_ids[0], 1);
  EXPECT_EQ(context->timers().periodic_slot(), 0);
  EXPECT_EQ(app().AddPeriodicTimer(&tickers[0], 0), -1);
  clock.now += 100;
  Passes(1);
  EXPECT_EQ(tickers[CGuiApplication::kMostPeriodicTimers].ticks, 0);
  EXPECT_EQ(tickers[0].ticks, 1);
  app().DispatchKey();
  EXPECT_EQ(keys[CGuiApplication::kMostPointerListeners].keys, 1);

  app().RemovePointerListener(&pointers[0]);
  app().RemovePeriodicTimer(&tickers[0]);
  EXPECT_GE(app().AddPointerListener(&pointers[CGuiApplication::kMostPointerListeners]), 0);
  EXPECT_EQ(app().AddPeriodicTimer(&tickers[CGuiApplication::kMostPeriodicTimers], 100), timer_ids[0]);
  for (Keys& k : keys) app().RemoveKeyListener(&k);
  for (Pointers& p : pointers) app().RemovePointerListener(&p);
  for (Ticker& t : tickers) app().RemovePeriodicTimer(&t);
}

// Each timer table holds 64; the 65th timer is refused and the others still fire.
TEST_F(TimingTest, FullTimerManagerTablesRefuseTheNextTimer) {
  struct Callback final : ITimerCallback {
    void OnTimerTick() override { ticks++; }
    int ticks = 0;
  };
  std::vector<Callback> callbacks(CTimerManager::kTimersPerTable + 1);
  std::vector<TimerId> ids;
  for (Callback& c : callbacks) ids.push_back(context->timers().AddCallbackTimer(&c, 1));
  EXPECT_EQ(ids.back(), kNoTimer);
  EXPECT_NE(ids.front(), kNoTimer);
  ProbeContainer* p = Probe(0, 0, 10, 10);
  size_t widget_timers = 0;
  while (widget_timers <= CTimerManager::kTimersPerTable &&
         context->timers().AddWidgetTimer(p->widget(), 1, 0) != kNoTimer)
    widget_timers++;
  EXPECT_EQ(widget_timers, CTimerManager::kTimersPerTable);
  clock.now += kTimerTickMs;
  Passes(1);
  EXPECT_EQ(callbacks.front().ticks, 1);
  EXPECT_EQ(callbacks.back().ticks, 0);
  context->timers().Cancel(ids.front());
  EXPECT_NE(context->timers().AddCallbackTimer(&callbacks.back(), 1), kNoTimer);
  for (Callback& c : callbacks) context->timers().CancelCallback(&c);
  p->widget()->RemoveFromParent();
}

TEST(TscClock, ConvertsWithoutOverflow) {
  constexpr uint64_t kRate = 3'000'000'000;
  EXPECT_EQ(CTscClock::ToMilliseconds(kRate * 5 + kRate / 2, kRate), 5500u);
  EXPECT_EQ(CTscClock::ToMilliseconds(~0ull, kRate), ~0ull / kRate * 1000 + (~0ull % kRate) * 1000 / kRate);
  EXPECT_EQ(CTscClock::ToMilliseconds(12345, 0), 0u);
}

// A counter that stands still over the calibration stall gives a clock that reads 0, calibrated once: no
// later reading stalls again.
TEST(TscClock, CalibratesOnceEvenWhenTheCounterStandsStill) {
  struct FrozenCounter : host::FakeHardware {
    uint64_t TimeStamp() override { return 12345; }
  };
  host::Machine machine;
  FrozenCounter frozen;
  platform::InstallHardware(&frozen);
  CTscClock clock;
  uint64_t before = machine.now_us();
  EXPECT_EQ(clock.NowMs(), 0u);
  EXPECT_EQ(clock.NowMs(), 0u);
  EXPECT_EQ(clock.TicksPerSecond(), 0u);
  uint64_t stalled = machine.now_us() - before;
  platform::InstallHardware(&machine.hardware());
  EXPECT_GE(stalled, 1000u);
  EXPECT_LT(stalled, 2000u);
}

// Each stage counts its own time only: a layout inside a key's handling is the layout's, and the key's
// handling goes on counting after it. A pass that read no key and drew nothing writes no line, nor does any
// pass while the marks are off.
TEST(TimeMarks, EachStageCountsItsOwnTimeAndIdlePassesStayQuiet) {
  host::Machine machine;
  auto pass = [&](auto work) {
    uint64_t start = marks::BeginPass();
    work();
    marks::EndPass(start);
  };
  auto handled_key = [&] {
    { marks::Span key(marks::Stage::Key); }
    marks::KeyArrived();
    marks::Span dispatch(marks::Stage::Dispatch);
    machine.Advance(2000);
    {
      marks::Span layout(marks::Stage::Layout);
      machine.Advance(3000);
    }
    machine.Advance(1000);
  };
  auto idle = [&] {
    marks::Span key(marks::Stage::Key);
    machine.Advance(500);
  };
  pass(handled_key);
  EXPECT_EQ(machine.DebugLog().find("Setup: marks"), std::string::npos);
  marks::TurnOn();
  pass(idle);
  EXPECT_EQ(machine.DebugLog().find("Setup: marks"), std::string::npos);
  pass(handled_key);
  marks::TurnOff();
  pass(handled_key);
  std::string log = machine.DebugLog();
  ASSERT_EQ(log.find("Setup: marks"), log.rfind("Setup: marks")) << log;
  int key = -1, dispatch = -1, layout = -1, other = -1;
  ASSERT_EQ(
      std::sscanf(log.c_str() + log.find("Setup: marks"),
                  "Setup: marks at %*d us, %*d us after the key: key %d dispatch %d pointer %*d timers %*d "
                  "layout %d render %*d compose %*d blit %*d other %d us",
                  &key, &dispatch, &layout, &other),
      4)
      << log;
  // The counter's own reads move the virtual clock by a little.
  EXPECT_LT(key, 50);
  EXPECT_NEAR(dispatch, 3000, 50);
  EXPECT_NEAR(layout, 3000, 50);
  EXPECT_LT(other, 50);
}

}  // namespace
}  // namespace gui::test
