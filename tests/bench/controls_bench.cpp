// The controls' benchmark: filling and opening a drop-down of 250 options, and paging through it.
// Figures only; optimised when the build is (-DSETUP_SANITIZE=OFF).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "gui/controls/one_of_container.h"
#include "gui/controls/owner_events.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "resources/embedded.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kWidth = 1024, kHeight = 768;
constexpr int kOptions = 250, kRounds = 5;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class BenchDisplay : public gui::IDisplay {
 public:
  uint32_t width() const override { return kWidth; }
  uint32_t height() const override { return kHeight; }
  void Blit(const uint32_t*, uint32_t, const gui::Rect& area) override {
    pixels_sent += uint64_t(area.width()) * uint64_t(area.height());
  }
  bool ReadBack(uint32_t*) override { return false; }
  uint64_t pixels_sent = 0;
};

struct BenchClock : gui::IClock {
  uint64_t NowMs() override { return now; }
  uint64_t now = 0;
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
  context.Reset();
  return 0;
}
