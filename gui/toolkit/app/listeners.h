// The interfaces of the objects that the application calls: key listeners, pointer listeners, periodic
// timers. Registration is the listener's business; an object unregisters itself before it goes.
#pragma once
#include <cstdint>

#include "gui/toolkit/core/widget_types.h"

namespace gui {

class IKeyListener {
 public:
  virtual void OnAction(ActionCode action) = 0;

 protected:
  ~IKeyListener() = default;
};

class IPointerListener {
 public:
  virtual void OnMove(int32_t x, int32_t y) {}
  virtual void OnLeftPress(int32_t x, int32_t y) {}
  virtual void OnLeftRelease(int32_t x, int32_t y) {}
  virtual void OnRightPress(int32_t x, int32_t y) {}
  virtual void OnRightRelease(int32_t x, int32_t y) {}
  virtual void OnOtherHeld(int32_t x, int32_t y) {}
  virtual void ForgetHover() {}

 protected:
  ~IPointerListener() = default;
};

class IPeriodicTimer {
 public:
  virtual void Tick() = 0;

 protected:
  ~IPeriodicTimer() = default;
};

}  // namespace gui
