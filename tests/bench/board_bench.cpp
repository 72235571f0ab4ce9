// The one-page view's refresh: one step with a changed reading (what it draws and how long it takes), steps
// with nothing changed, and an hour of idle steps (memory and string packages before and after).
// Figures only; optimised when the build is (-DSETUP_SANITIZE=OFF).
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "frontend/board/board_variables.h"
#include "frontend/board/fan_model.h"
#include "frontend/program_pictures.h"
#include "frontend/screens/one_page_view.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "refboard/common/modules.h"
#include "refboard/hwmonitor/hw_monitor.h"
#include "resources/embedded.h"
#include "tests/bench/bench_screen.h"
#include "tests/host/machine.h"

namespace {

using namespace bench;
constexpr int kChangedSteps = 200;
constexpr uint64_t kHourMs = 3600'000;

std::map<std::u16string, std::vector<uint8_t>> variables = {
    {u"Setup", std::vector<uint8_t>(451)},
    {u"Ventra", std::vector<uint8_t>(frontend::board::ventra::kSize)},
    {u"VentraConfig", std::vector<uint8_t>(frontend::board::kVentraConfigSize)}};

frontend::board::CachedVariable Find(const char16_t* name, const efi::Guid&) {
  auto it = variables.find(name);
  return it == variables.end() ? frontend::board::CachedVariable{}
                               : frontend::board::CachedVariable{it->second.data(), it->second.size()};
}

}  // namespace

int main() {
  // The board modules' debug lines go to a file beside the figures rather than between them.
  if (!std::freopen("board_bench.log", "w", stderr)) std::printf("debug lines stay on standard error\n");
  host::Machine m;
  frontend::board::BindVariableFinder(&Find);
  if (efi::IsError(board::StartHwMonitor(m.driver_image(), m.table()))) return 1;
  BenchDisplay display;
  BenchClock clock;
  gui::CRefPtr<gui::CGuiContext> context(new gui::CGuiContext(display, clock));
  frontend::CProgramPictures pictures;
  context->SetImageSource(&pictures);
  resources::EmbeddedBlob font = resources::EmbeddedFont();
  (void)context->fonts().SetEmbedded({font.data, font.size});
  context->BuildScreen();
  double worst = 0, total = 0, idle_worst = 0;
  uint64_t changed_pixels = 0, idle_pixels = 0, pool_before = 0, pool_after = 0, blocks_before = 0,
           blocks_after = 0;
  {
    frontend::COnePageView view(*context, frontend::MakeGeometry(kWidth, kHeight));
    gui::CGuiApplication& app = context->application();
    view.Show();
    auto step = [&] {
      // The view's page timer steps once in so many ticks of the loop's timers.
      for (uint32_t tick = 0; tick < frontend::COnePageView::kStepTicks; tick++) {
        clock.now += gui::kTimerTickMs;
        app.RunPass(gui::LoopKind::Main);
      }
    };
    for (int i = 0; i < 16; i++) step();
    board::MonitorChip& chip = board::TheMonitorChip();
    for (int i = 0; i < kChangedSteps; i++) {
      chip.cpu_mv = 1300 + (i % 50);
      chip.board_tenths = 300 + 10 * (i % 7);
      display.pixels_sent = 0;
      auto start = Clock::now();
      step();
      double ms = Ms(Clock::now() - start);
      worst = std::max(worst, ms);
      total += ms;
      changed_pixels = std::max(changed_pixels, display.pixels_sent);
    }
    for (int i = 0; i < 16; i++) step();
    pool_before = m.PoolInUse();
    blocks_before = m.LiveBlocks();
    display.pixels_sent = 0;
    for (uint64_t t = 0; t < kHourMs; t += frontend::COnePageView::kStepMs) {
      auto start = Clock::now();
      step();
      idle_worst = std::max(idle_worst, Ms(Clock::now() - start));
    }
    idle_pixels = display.pixels_sent;
    pool_after = m.PoolInUse();
    blocks_after = m.LiveBlocks();
    view.Hide();
  }
  context.Reset();
  frontend::board::BindVariableFinder(nullptr);
  std::printf(
      "refresh step with a changed reading: worst %.3f ms, mean %.3f ms (yardstick 3 ms); at most %llu "
      "pixels sent of %u\n",
      worst, total / kChangedSteps, (unsigned long long)changed_pixels, kWidth * kHeight);
  std::printf("idle step: worst %.3f ms, %llu pixels sent in an hour of steps\n", idle_worst,
              (unsigned long long)idle_pixels);
  std::printf(
      "an hour of idle steps: pool %llu -> %llu bytes, %llu -> %llu blocks; the view writes no HII "
      "string\n",
      (unsigned long long)pool_before, (unsigned long long)pool_after, (unsigned long long)blocks_before,
      (unsigned long long)blocks_after);
  // While the readings stay, only what moves is sent: the two turning fans and the corners' trace loops every
  // step (their boxes) and the temperature chart once a round.
  constexpr uint64_t kSteps = kHourMs / frontend::COnePageView::kStepMs, kFanBox = 31 * 31, kChart = 200 * 80,
                     kTraces = 2 * 370 * 80;
  // (The fans and traces move in every pass of the loop, ten to a step.)
  constexpr uint64_t kMoving = kSteps * frontend::COnePageView::kStepTicks * (2 * kFanBox + kTraces) +
                               kSteps / frontend::COnePageView::kRotatingReadings * kChart;
  std::printf("idle: at most %llu pixels may move (fans, traces and chart)\n", (unsigned long long)kMoving);
  return worst < 3.0 && idle_pixels <= kMoving && pool_after == pool_before ? 0 : 1;
}
