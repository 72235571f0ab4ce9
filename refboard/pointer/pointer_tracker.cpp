#include "refboard/pointer/pointer_tracker.h"

namespace board {

void PointerTracker::SetArea(const Area& area) {
  if (area.width == 0 || area.height == 0) return;
  bool first = !has_area_;
  area_ = area;
  has_area_ = true;
  if (first)
    Place(int64_t(area.x) + area.width / 2, int64_t(area.y) + area.height / 2);
  else
    Place(x_, y_);
}

void PointerTracker::Clear() {
  buttons_ = latched_buttons_ = 0;
  pending_notches_ = 0;
  latched_x_ = x_, latched_y_ = y_;
  last_was_wheel_ = false;
}

void PointerTracker::Place(int64_t x, int64_t y) {
  int64_t right = int64_t(area_.x) + (area_.width ? area_.width - 1 : 0);
  int64_t bottom = int64_t(area_.y) + (area_.height ? area_.height - 1 : 0);
  x_ = int32_t(x < area_.x ? area_.x : x > right ? right : x);
  y_ = int32_t(y < area_.y ? area_.y : y > bottom ? bottom : y);
}

void PointerTracker::Wheel(int8_t notches) {
  int32_t n = pending_notches_ + notches;
  pending_notches_ = n > kMaxPendingNotches    ? kMaxPendingNotches
                     : n < -kMaxPendingNotches ? -kMaxPendingNotches
                                               : n;
}

void PointerTracker::OnTablet(const TabletReport& report) {
  if (!enabled_ || !has_area_) return;
  if (mask_ & efi::pointer_input::kMotion)
    Place(area_.x + int64_t(report.x) * area_.width / (kTabletMax + 1),
          area_.y + int64_t(report.y) * area_.height / (kTabletMax + 1));
  if (mask_ & efi::pointer_input::kButtons) {
    buttons_ = report.buttons;
    Wheel(report.wheel);
  }
}

void PointerTracker::OnMouse(const MouseReport& report) {
  if (!enabled_ || !has_area_) return;
  if (mask_ & efi::pointer_input::kMotion) Place(int64_t(x_) + report.dx, int64_t(y_) + report.dy);
  if (mask_ & efi::pointer_input::kButtons) {
    buttons_ = report.buttons;
    Wheel(report.wheel);
  }
}

void PointerTracker::Latch() {
  latched_x_ = x_;
  latched_y_ = y_;
  latched_buttons_ = buttons_;
}

efi::PointerEvent PointerTracker::NextEvent() {
  if (pending_notches_ != 0 && !last_was_wheel_) {
    last_was_wheel_ = true;
    bool up = pending_notches_ > 0;
    pending_notches_ += up ? -1 : 1;
    return up ? efi::PointerEvent::kWheelUp : efi::PointerEvent::kWheelDown;
  }
  last_was_wheel_ = false;
  if (latched_buttons_ & hid_button::kLeft) return efi::PointerEvent::kLeftHeld;
  if (latched_buttons_ & hid_button::kRight) return efi::PointerEvent::kRightHeld;
  // The protocol has no code for the middle button: it reads as a move.
  return efi::PointerEvent::kMove;
}

}  // namespace board
