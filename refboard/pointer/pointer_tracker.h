// The pointer's state between USB reports and the callers' reads: the position inside the area, the buttons,
// the wheel notches not yet handed out. Reports update the live state; Latch copies it for the next reads,
// so that a position and an event read one after the other belong together. Free of firmware calls.
#pragma once
#include <cstdint>

#include "platform/uefi/pointer_protocol.h"
#include "refboard/pointer/hid_reports.h"

namespace board {

class PointerTracker {
 public:
  struct Area {
    int32_t x = 0, y = 0;
    uint32_t width = 0, height = 0;
  };

  // A new area keeps the position inside it; the first one puts a mouse's position at its centre.
  void SetArea(const Area& area);
  const Area& area() const { return area_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  void SetInputMask(uint32_t mask) { mask_ = mask; }
  // Forgets buttons, wheel and latched values; the area and position stay.
  void Clear();

  void OnTablet(const TabletReport& report);
  void OnMouse(const MouseReport& report);

  void Latch();
  int32_t x() const { return latched_x_; }
  int32_t y() const { return latched_y_; }
  uint8_t buttons() const { return latched_buttons_; }
  bool ButtonHeld() const { return buttons_ != 0; }
  // The latched button as an event code; a waiting wheel notch comes first, once, and never twice in a row,
  // so that the reader sees a change for every notch.
  efi::PointerEvent NextEvent();

 private:
  static constexpr int32_t kMaxPendingNotches = 16;
  void Place(int64_t x, int64_t y);
  void Wheel(int8_t notches);

  Area area_;
  bool has_area_ = false, enabled_ = true;
  uint32_t mask_ = efi::pointer_input::kAll;
  int32_t x_ = 0, y_ = 0;
  uint8_t buttons_ = 0;
  int32_t pending_notches_ = 0;  // > 0 up, < 0 down
  int32_t latched_x_ = 0, latched_y_ = 0;
  uint8_t latched_buttons_ = 0;
  bool last_was_wheel_ = false;
};

}  // namespace board
