#include "gui/toolkit/behaviour/fling_scroller.h"

#include <cmath>

#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

namespace {
constexpr double kMsPerSecond = 1000.0;
constexpr uint32_t kFlingAnimation = 0;
}  // namespace

void CFlingScroller::SetTarget(CWidget* target) {
  target_ = target;
  tracker_.SetTarget(target);
}

void CFlingScroller::SetAxis(DragAxis axis) {
  axis_ = axis;
  tracker_.SetAxis(axis);
}

void CFlingScroller::SetLimits(const DragLimits& limits) {
  limits_ = limits;
  tracker_.SetLimits(limits);
}

void CFlingScroller::SetSnap(Snap snap, int32_t step_x, int32_t step_y) {
  snap_ = snap, snap_x_ = step_x, snap_y_ = step_y;
}

void CFlingScroller::Press() {
  if (animation_) animation_->Stop();
  tracker_.Press();
}

int32_t CFlingScroller::GlideEnd(int32_t start, double velocity, int32_t snap_step) const {
  double t = std::fabs(velocity) / deceleration_;
  double a = velocity < 0 ? -deceleration_ : deceleration_;
  int32_t end = int32_t(start + velocity * t - a * t * t / 2);
  if (snap_ == Snap::On && snap_step != 0) {
    int32_t s = velocity < 0 ? -snap_step : snap_step;
    end = (end + s / 2) / s * s;
  }
  return end;
}

void CFlingScroller::Release() {
  Velocity v = tracker_.Release();
  double vx = std::trunc(v.x), vy = std::trunc(v.y);
  bool still = (axis_ == DragAxis::Horizontal && vx == 0) || (axis_ == DragAxis::Vertical && vy == 0) ||
               (axis_ == DragAxis::Both && vx == 0 && vy == 0);
  CWidget* target = target_.get();
  CGuiContext* context = target ? target->context() : nullptr;
  if (still || !context || deceleration_ <= 0) return;
  double t = std::max({std::fabs(vx) / deceleration_, std::fabs(vy) / deceleration_, kShortestGlide});
  start_x_ = target->left(), start_y_ = target->top();
  end_x_ = GlideEnd(start_x_, vx, snap_x_);
  end_y_ = GlideEnd(start_y_, vy, snap_y_);
  glide_ms_ = uint32_t(t * kMsPerSecond);
  if (!animation_)
    animation_ = std::make_unique<CAnimation>(context->animations(), *this, kFlingAnimation, 0);
  animation_->Stop();
  animation_->SetDuration(glide_ms_);
  animation_->SetEasing(Easing::EaseOutQuad);
  animation_->Start();
}

void CFlingScroller::OnAnimationStep(uint32_t id, double eased) {
  CRefPtr<CWidget> target = target_.Lock();
  if (!target) {
    animation_->Stop();
    return;
  }
  int32_t x = limits_.ClampX(int32_t(start_x_ + (end_x_ - start_x_) * eased));
  int32_t y = limits_.ClampY(int32_t(start_y_ + (end_y_ - start_y_) * eased));
  if (axis_ != DragAxis::Vertical) target->SetLeft(x);
  if (axis_ != DragAxis::Horizontal) target->SetTop(y);
}

}  // namespace gui
