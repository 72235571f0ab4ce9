// CVerticalListContainer: a scrolling column of rows with a scroll bar. The navigation keys move the focus
// among the rows and keep the focused one in view; what the list does not handle goes to its ancestors.
#pragma once
#include "gui/toolkit/containers/scroll_view_container.h"
#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/layout/list_layout.h"

namespace gui {

class CVerticalListContainer : public CControlContainer {
 public:
  static const ContainerKind kKind;
  // `scale` is the screen's vertical scale factor, applied to the scroll margin.
  explicit CVerticalListContainer(CWidget* parent, float scale = 1.0f);

  // The widget the rows go into.
  CWidget* content() const { return content_.get(); }
  CWidget* ChildHost() const override { return content(); }
  CScrollViewContainer* view() const { return view_.get(); }
  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;

  bool OnKey(ActionCode action) override;
  void OnMessage(uint32_t code) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 protected:
  ~CVerticalListContainer() override = default;

 private:
  static constexpr uint32_t kRestoreOrder = 3, kRevealFocused = 0x900C;
  int32_t Margin() const;
  bool Inside(CWidget* w) const;
  void ScrollTo(CWidget* target, ScrollAlign align);
  void Up();
  void Down();
  void Home();
  // End focuses the last focusable row; Touch only gives it focus in and out (its look), leaving the focus.
  enum class EndFocus { Take, Touch };
  void End(EndFocus focus = EndFocus::Take);
  void PageUp();
  void PageDown();
  void FocusFirstVisibleRow();

  float scale_;
  CWeakPtr<CScrollViewContainer> view_;
  CWeakPtr<CWidget> content_;
  CRefPtr<CListLayout> layout_;
};

}  // namespace gui
