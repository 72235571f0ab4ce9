// CStyledContainer: a container drawn as a box (border and fill with rounded corners) around a client widget
// that takes the content, with drag, resize and fling behaviours that can be switched on.
#pragma once
#include "gui/toolkit/behaviour/bounded_dragger.h"
#include "gui/toolkit/behaviour/drag_tracker.h"
#include "gui/toolkit/behaviour/fling_scroller.h"
#include "gui/toolkit/core/container.h"

namespace gui {

// Which behaviour a press goes to.
enum class PointerBehaviour { None, Drag, BoundedDrag, Fling };

class CStyledContainer : public CContainer {
 public:
  static constexpr int32_t kDefaultMargin = 30, kDefaultRadius = 5, kDefaultInset = 10;
  static constexpr uint32_t kDefaultFill = 0x80FFFFFF, kDefaultBorder = 0xFF404040,
                            kDefaultShadow = 0xFF000000;

  explicit CStyledContainer(CWidget* parent);

  CWidget* client() const { return client_.get(); }
  void SetMargins(int32_t horizontal, int32_t vertical);
  int32_t HorizontalMargin() const { return horizontal_margin_; }
  int32_t VerticalMargin() const { return vertical_margin_; }
  void SetBoxColours(uint32_t fill, uint32_t border);
  uint32_t FillColour() const { return fill_colour_; }
  uint32_t BorderColour() const { return border_colour_; }
  void SetCornerRadius(int32_t radius) { corner_radius_ = radius; }
  void SetInset(int32_t inset) { inset_ = inset; }
  void SetBehaviour(PointerBehaviour behaviour) { behaviour_ = behaviour; }
  PointerBehaviour behaviour() const { return behaviour_; }
  CDragTracker& drag() { return drag_; }
  CBoundedDragger& resize() { return resize_; }
  CFlingScroller& fling() { return fling_; }

  CStyledContainer* AsStyled() override { return this; }
  void Draw(cairo_t* canvas) override;
  void OnPress(const PointerArgs& at) override;
  void OnRelease(const PointerArgs& at) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 protected:
  ~CStyledContainer() override = default;

 private:
  CWeakPtr<CWidget> client_;
  int32_t horizontal_margin_ = kDefaultMargin, vertical_margin_ = kDefaultMargin;
  uint32_t fill_colour_ = kDefaultFill, border_colour_ = kDefaultBorder, shadow_colour_ = kDefaultShadow;
  int32_t corner_radius_ = kDefaultRadius, inset_ = kDefaultInset;
  PointerBehaviour behaviour_ = PointerBehaviour::None;
  CDragTracker drag_;
  CBoundedDragger resize_;
  CFlingScroller fling_;
};

}  // namespace gui
