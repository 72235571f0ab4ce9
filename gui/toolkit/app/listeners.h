// The interfaces of the objects that the application calls: key listeners, pointer listeners, periodic
// timers. Registration is the listener's business. The tables hold their entries weakly, so an object that
// goes without unregistering is skipped, never called.
#pragma once
#include <cstdint>

#include "gui/toolkit/core/ref_counted.h"
#include "gui/toolkit/core/widget_types.h"

namespace gui {

class IKeyListener : public CWeakTarget {
 public:
  virtual void OnAction(ActionCode action) = 0;

 protected:
  ~IKeyListener() = default;
};

class IPointerListener : public CWeakTarget {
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

class IPeriodicTimer : public CWeakTarget {
 public:
  virtual void Tick() = 0;

 protected:
  ~IPeriodicTimer() = default;
};

}  // namespace gui
