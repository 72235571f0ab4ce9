// CFlingScroller: a drag that glides on after a quick release, decelerating, optionally snapping to a grid.
// The glide is computed once at the release and replayed by an animation.
#pragma once
#include <cstdint>
#include <memory>

#include "gui/toolkit/app/animation.h"
#include "gui/toolkit/behaviour/drag_tracker.h"

namespace gui {

enum class Snap { Off, On };

class CFlingScroller : public IAnimationClient {
 public:
  static constexpr float kDefaultDeceleration = 1400.0f;
  static constexpr double kShortestGlide = 0.5;

  CFlingScroller() = default;
  void SetTarget(CWidget* target);
  void SetAxis(DragAxis axis);
  void SetLimits(const DragLimits& limits);
  void SetSnap(Snap snap, int32_t step_x, int32_t step_y);
  void SetDeceleration(float pixels_per_second_squared) { deceleration_ = pixels_per_second_squared; }

  void Press();
  void Release();
  // The glide's end and length, as computed at the last release (for owners and tests).
  int32_t EndX() const { return end_x_; }
  int32_t EndY() const { return end_y_; }
  uint32_t GlideMs() const { return glide_ms_; }
  bool gliding() const { return animation_ && animation_->running(); }
  CDragTracker& tracker() { return tracker_; }

  void OnAnimationStep(uint32_t id, double eased) override;

 private:
  int32_t GlideEnd(int32_t start, double velocity, int32_t snap_step) const;

  CDragTracker tracker_;
  std::unique_ptr<CAnimation> animation_;
  CWeakPtr<CWidget> target_;
  DragAxis axis_ = DragAxis::Vertical;
  DragLimits limits_;
  float deceleration_ = kDefaultDeceleration;
  Snap snap_ = Snap::On;
  int32_t snap_x_ = 0, snap_y_ = 0;
  int32_t start_x_ = 0, start_y_ = 0, end_x_ = 0, end_y_ = 0;
  uint32_t glide_ms_ = 0;
};

}  // namespace gui
