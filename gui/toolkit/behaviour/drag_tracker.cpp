#include "gui/toolkit/behaviour/drag_tracker.h"

#include <algorithm>
#include <cstdlib>

#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

namespace {
constexpr double kMsPerSecond = 1000.0;
}

int32_t DragLimits::ClampX(int32_t v) const {
  if (min_x) v = std::max(v, *min_x);
  if (max_x) v = std::min(v, *max_x);
  return v;
}

int32_t DragLimits::ClampY(int32_t v) const {
  if (min_y) v = std::max(v, *min_y);
  if (max_y) v = std::min(v, *max_y);
  return v;
}

CDragTracker::~CDragTracker() { EndDrag(); }

uint64_t CDragTracker::NowMs() const {
  CGuiContext* context = context_.get();
  return context ? context->application().clock().NowMs() : 0;
}

void CDragTracker::Press() {
  sample_index_ = sample_count_ = 0;
  CWidget* target = target_.get();
  CGuiContext* context = target ? target->context() : nullptr;
  if (!context) return;
  EndDrag();
  context_ = context;
  CGuiApplication& app = context->application();
  start_x_ = pointer_x_ = last_x_ = app.PointerX();
  start_y_ = pointer_y_ = last_y_ = app.PointerY();
  offset_x_ = target->AbsoluteX() - start_x_;
  offset_y_ = target->AbsoluteY() - start_y_;
  last_ms_ = NowMs();
  app.AddPointerListener(this);
  active_ = true;
}

void CDragTracker::EndDrag() {
  if (!active_) return;
  active_ = false;
  if (CGuiContext* context = context_.get()) context->application().RemovePointerListener(this);
}

Velocity CDragTracker::Release() {
  if (!active_) return {};
  EndDrag();
  bool still =
      std::abs(pointer_x_ - start_x_) <= kStillDistance && std::abs(pointer_y_ - start_y_) <= kStillDistance;
  if (sample_count_ < kSamples || still) return {};
  Velocity mean;
  for (const Velocity& s : samples_) mean.x += s.x / kSamples, mean.y += s.y / kSamples;
  return mean;
}

void CDragTracker::OnMove(int32_t x, int32_t y) {
  if (!active_) return;
  CRefPtr<CWidget> target = target_.Lock();
  if (target) {
    CWidget* parent = target->parent();
    int32_t parent_x = parent ? parent->AbsoluteX() : 0, parent_y = parent ? parent->AbsoluteY() : 0;
    int32_t new_x = limits_.ClampX(x + offset_x_ - parent_x);
    int32_t new_y = y + offset_y_ - parent_y;
    if (scroll_bar_)
      new_y = start_y_ + offset_y_ + target->height() * (start_y_ - y) / kScrollTrack - parent_y;
    new_y = limits_.ClampY(new_y);
    if (axis_ != DragAxis::Vertical) target->SetLeft(new_x);
    if (axis_ != DragAxis::Horizontal) target->SetTop(new_y);
  }
  uint64_t now = NowMs();
  double dt = now > last_ms_ ? double(now - last_ms_) : 1.0;
  samples_[sample_index_] = {(x - last_x_) * kMsPerSecond / dt, (y - last_y_) * kMsPerSecond / dt};
  sample_index_ = (sample_index_ + 1) % kSamples;
  sample_count_++;
  last_x_ = pointer_x_ = x, last_y_ = pointer_y_ = y, last_ms_ = now;
}

}  // namespace gui
