#include "frontend/page_slide.h"

#include "engine/core/debug_print.h"
#include "gui/toolkit/app/gui_application.h"

namespace frontend {

CPageSlide::~CPageSlide() {
  Stop();
  gui_.application().RemoveEventHooks(this);
}

void CPageSlide::Start(gui::CWidget* incoming, gui::CWidget* outgoing) {
  Stop();
  TellOver();
  if (!incoming) return;
  incoming_ = incoming;
  outgoing_ = outgoing;
  rest_x_ = incoming->left(), rest_y_ = incoming->top();
  if (!animation_) {
    animation_ = std::make_unique<gui::CAnimation>(gui_.animations(), *this, 0, kSlideMs);
    animation_->SetEasing(gui::Easing::EaseOutQuad);
  }
  if (outgoing) {
    outgoing->SetVisible(true);
    outgoing->BringToFront();
  }
  incoming->BringToFront();
  OnAnimationStep(0, 0);
  // While a page moves, the periodic refresh of its values waits.
  gui_.SetPageTransitionIdle(false);
  animation_->Start();
}

void CPageSlide::OnAnimationStep(uint32_t, double eased) {
  if (gui::CWidget* in = incoming_.get())
    in->SetPosition(rest_x_ + int32_t((1.0 - eased) * in->width()), rest_y_);
  if (gui::CWidget* out = outgoing_.get()) out->SetAlpha(uint8_t((1.0 - eased) * kOpaque));
}

void CPageSlide::OnAnimationFinished(uint32_t) { Finish(Told::AfterPaint); }

void CPageSlide::Stop() {
  if (!animation_ || !animation_->running()) return;
  animation_->Stop();
  Finish(Told::Now);
}

void CPageSlide::OnHook(gui::EventHookType type, uint32_t) {
  if (type != gui::EventHookType::Paint) return;
  // The compositor's paint, which runs before this hook, has sent the page at its place to the screen.
  gui_.application().RemoveEventHooks(this);
  TellOver();
}

void CPageSlide::TellOver() {
  if (!untold_) return;
  untold_ = false;
  // The end of the move, for whoever watches the debug log (a screen dump from here on shows the page).
  engine::DebugLog("Setup: page slide over\n");
}

void CPageSlide::Finish(Told told) {
  untold_ = true;
  if (told == Told::Now) TellOver();
  if (gui::CWidget* in = incoming_.get()) in->SetPosition(rest_x_, rest_y_);
  if (gui::CWidget* out = outgoing_.get()) {
    out->SetAlpha(kOpaque);
    out->SetVisible(false);
  }
  incoming_ = nullptr;
  outgoing_ = nullptr;
  gui_.SetPageTransitionIdle(true);
  // The last position reaches the screen with the next paint.
  if (untold_) gui_.application().AddEventHook(this, gui::EventHookType::Paint, 0);
}

}  // namespace frontend
