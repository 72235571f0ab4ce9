#include "gui/controls/display/spinner_container.h"

#include <cmath>

#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/render/image.h"

namespace gui {

namespace {
constexpr int32_t kSpokes = 12;
constexpr double kInnerRadius = 0.45, kSpokeWidth = 0.12, kFaintest = 0.2, kDegreesToRadians = M_PI / 180.0;
}  // namespace

CSpinnerContainer::CSpinnerContainer(CWidget* parent) : CControlContainer(parent) {
  if (CGuiContext* context = widget()->context()) {
    animation_ = std::make_unique<CAnimation>(context->animations(), *this, kSpinAnimation, kDefaultMs);
    animation_->SetEasing(Easing::Linear);
    animation_->SetRepeat(Repeat::PingPong);
  }
  widget()->SetNeedsRender(true);
}

CSpinnerContainer::~CSpinnerContainer() { animation_.reset(); }

void CSpinnerContainer::SetSpeed(SpinnerSpeed speed) {
  if (!animation_) return;
  switch (speed) {
    case SpinnerSpeed::Fast:
      ten_frames_ = false;
      animation_->SetDuration(kFastMs);
      break;
    case SpinnerSpeed::FastTenFrames:
      ten_frames_ = true;
      animation_->SetDuration(kFastMs);
      break;
    case SpinnerSpeed::Slow:
      animation_->SetDuration(kSlowMs);
      break;
    case SpinnerSpeed::Medium:
      animation_->SetDuration(kMediumMs);
      break;
  }
}

void CSpinnerContainer::SetRunning(Running running) {
  ticks_ = 0;
  running_ = running;
  if (animation_) {
    if (running == Running::Yes) {
      animation_->Start();
    } else {
      angle_ = 0;
      animation_->Stop();
    }
  }
  widget()->RequestRender();
}

uint16_t CSpinnerContainer::ImageId() const {
  if (turning_id_) return turning_id_;
  if (still_id_) return still_id_;
  return uint16_t((ten_frames_ ? kLastTenFrame : kLastFrame) - frame_);
}

void CSpinnerContainer::Tick() {
  CRefPtr<CContainer> keep(this);
  ticks_++;
  if (on_tick_) on_tick_(ticks_);
  angle_ = uint16_t((angle_ + kDegreesPerTick) % kFullTurn);
  frame_ = (frame_ + 1) % (ten_frames_ ? kTenFrames : kFrames);
  if (CWidget* w = widget()) w->RequestRender();
}

void CSpinnerContainer::OnAnimationStep(uint32_t id, double eased) {
  if (id != kSpinAnimation) CControlContainer::OnAnimationStep(id, eased);
}

void CSpinnerContainer::OnAnimationFinished(uint32_t id) {
  if (id == kSpinAnimation) Tick();
}

void CSpinnerContainer::SetState(ControlState state) { CControlContainer::SetState(state); }

void CSpinnerContainer::DrawSpokes(cairo_t* canvas) {
  CWidget* w = widget();
  double cx = w->width() / 2.0, cy = w->height() / 2.0;
  double radius = std::min(cx, cy);
  if (radius <= 0) return;
  int32_t lit = frame_ * kSpokes / (ten_frames_ ? kTenFrames : kFrames);
  cairo_set_line_cap(canvas, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(canvas, radius * kSpokeWidth);
  for (int32_t i = 0; i < kSpokes; i++) {
    // The lit spoke leads; the ones behind it fade.
    int32_t behind = (lit - i + kSpokes) % kSpokes;
    double alpha = 1.0 - (1.0 - kFaintest) * behind / (kSpokes - 1);
    double a = (i * kFullTurn / kSpokes) * kDegreesToRadians;
    cairo_set_source_rgba(canvas, (kSpokeColour >> 16 & 0xFF) / 255.0, (kSpokeColour >> 8 & 0xFF) / 255.0,
                          (kSpokeColour & 0xFF) / 255.0, alpha);
    double r0 = radius * kInnerRadius, r1 = radius * (1 - kSpokeWidth);
    cairo_move_to(canvas, cx + r0 * std::sin(a), cy - r0 * std::cos(a));
    cairo_line_to(canvas, cx + r1 * std::sin(a), cy - r1 * std::cos(a));
    cairo_stroke(canvas);
  }
}

void CSpinnerContainer::Draw(cairo_t* canvas) {
  CControlContainer::Draw(canvas);
  CWidget* w = widget();
  CGuiContext* context = w->context();
  CImage* image = context ? context->images().ById(kImagePackageGuid, ImageId()) : nullptr;
  // Without the package's frames the spinner draws itself.
  if (!image || image == context->images().fallback()) {
    DrawSpokes(canvas);
    return;
  }
  cairo_save(canvas);
  if (turning_id_ && turning_ == Turning::On) {
    double cx = w->width() / 2, cy = w->height() / 2;
    cairo_translate(canvas, cx, cy);
    cairo_rotate(canvas, angle_ * kDegreesToRadians);
    cairo_translate(canvas, -cx, -cy);
  }
  // The picture is scaled to the whole widget.
  if (image->width() > 0 && image->height() > 0) {
    cairo_scale(canvas, double(w->width()) / image->width(), double(w->height()) / image->height());
    cairo_set_source_surface(canvas, image->bitmap(), 0, 0);
    cairo_paint(canvas);
  }
  cairo_restore(canvas);
}

}  // namespace gui
