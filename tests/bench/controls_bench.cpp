// The controls' benchmark: filling and opening a drop-down of 250 options, and paging through it.
// Figures only; optimised when the build is (-DSETUP_SANITIZE=OFF).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "gui/controls/choice/one_of_container.h"
#include "gui/controls/display/clock_container.h"
#include "gui/controls/owner_events.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "resources/embedded.h"
#include "tests/bench/bench_screen.h"

namespace {

using namespace bench;
constexpr int kOptions = 250, kRounds = 5;

struct FixedTime : gui::IControlServices {
  bool ReadTime(efi::Time& time) override {
    time = efi::Time{2024, 3, 2, 9, 5, 0, 0, 0, 0, 0, 0};
    return true;
  }
};

std::unique_ptr<gui::Constraints> Options() {
  auto c = std::make_unique<gui::Constraints>();
  c->kind = gui::ValueKind::OneOf;
  for (int i = 0; i < kOptions; i++) c->options.push_back({u"Boot entry " + gui::SignedToDecimal(i)});
  return c;
}

}  // namespace

int main() {
  BenchDisplay display;
  BenchClock clock;
  gui::CRefPtr<gui::CGuiContext> context = new gui::CGuiContext(display, clock);
  context->BuildScreen();
  resources::EmbeddedBlob font = resources::EmbeddedFont();
  context->fonts().SetEmbedded({font.data, font.size});
  gui::CGuiApplication& app = context->application();

  double best_fill = 1e9, best_open = 1e9;
  for (int round = 0; round < kRounds; round++) {
    auto* box = new gui::COneOfContainer(context->ContentLayer());
    box->widget()->SetPosition(100, 100);
    box->widget()->SetSize(300, 32);
    box->widget()->SetEnabled(true);
    box->SetValueType(gui::ValueType::OneOfText);
    box->SetValueKind(gui::ValueKind::OneOf);
    app.RunPass(gui::LoopKind::Main);
    Clock::time_point start = Clock::now();
    box->SetConstraints(Options());
    box->ApplyAttributes({});
    box->SetValue({0, 0});
    app.RunPass(gui::LoopKind::Main);
    Clock::time_point filled = Clock::now();
    box->OpenList();
    app.RunPass(gui::LoopKind::Main);
    Clock::time_point opened = Clock::now();
    best_fill = std::min(best_fill, Ms(filled - start));
    best_open = std::min(best_open, Ms(opened - filled));
    box->widget()->RemoveFromParent();
    app.RunPass(gui::LoopKind::Main);
  }
  std::printf("one-of of %d options: fill and bind %.2f ms, open and paint %.2f ms (best of %d)\n", kOptions,
              best_fill, best_open, kRounds);

  // A clock that reads the same minute for ten seconds of ticks.
  FixedTime fixed;
  gui::SetControlServices(&fixed);
  auto* clock_control = new gui::CClockContainer(context->ContentLayer());
  clock_control->widget()->SetPosition(600, 20);
  clock_control->widget()->SetSize(170, 60);
  clock_control->ApplyAttributes({});
  for (int i = 0; i < 3; i++) app.RunPass(gui::LoopKind::Main);
  display.pixels_sent = 0;
  constexpr int kTicks = 100;
  Clock::time_point start = Clock::now();
  for (int i = 0; i < kTicks; i++) {
    clock.now += gui::kTimerTickMs;
    app.RunPass(gui::LoopKind::Main);
  }
  std::printf("clock, same minute for %d ticks: %llu pixels repainted, %.1f us a tick\n", kTicks,
              static_cast<unsigned long long>(display.pixels_sent),
              Ms(Clock::now() - start) * 1000.0 / kTicks);
  gui::SetControlServices(nullptr);
  context.Reset();
  return 0;
}
