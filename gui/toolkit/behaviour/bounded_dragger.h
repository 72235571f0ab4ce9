// CBoundedDragger: changes a target widget's size with the pointer while the left button is held.
#pragma once
#include <cstdint>

#include "gui/toolkit/behaviour/drag_tracker.h"

namespace gui {

enum class ResizeAxis : int32_t { Width = 0, Height = 1, Both = 2 };

class CBoundedDragger : public IPointerListener {
 public:
  CBoundedDragger() = default;
  ~CBoundedDragger();
  CBoundedDragger(const CBoundedDragger&) = delete;
  CBoundedDragger& operator=(const CBoundedDragger&) = delete;

  void SetTarget(CWidget* target) { target_ = target; }
  void SetAxis(ResizeAxis axis) { axis_ = axis; }
  // Limits of the size: x for the width, y for the height.
  void SetLimits(const DragLimits& limits) { limits_ = limits; }

  void Press();
  void Release() { End(); }
  bool active() const { return active_; }
  void OnMove(int32_t x, int32_t y) override;
  void OnLeftRelease(int32_t x, int32_t y) override { End(); }

 private:
  void End();

  CWeakPtr<CWidget> target_;
  CWeakPtr<CGuiContext> context_;
  ResizeAxis axis_ = ResizeAxis::Both;
  DragLimits limits_;
  bool active_ = false;
  int32_t start_x_ = 0, start_y_ = 0, start_width_ = 0, start_height_ = 0;
};

}  // namespace gui
