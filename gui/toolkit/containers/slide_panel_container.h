// CSlidePanelContainer: a panel whose list slides in from the right when the pointer touches the panel's
// top-right corner, and slides out again when the pointer leaves it towards the left. While the list is shown
// its items take part in the focus chain; while it is hidden they do not.
#pragma once
#include <memory>

#include "gui/toolkit/app/animation.h"
#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/layout/list_layout.h"

namespace gui {

enum class PanelState { Hidden, Showing, Shown, Hiding };

class CSlidePanelContainer : public CControlContainer {
 public:
  static const ContainerKind kKind;
  static constexpr uint32_t kSlideMs = 700;
  static constexpr int32_t kCorner = 20;  // the top-right square that shows the list

  CSlidePanelContainer(CWidget* parent, float horizontal_scale = 1.0f, float vertical_scale = 1.0f);
  ~CSlidePanelContainer() override;

  // The widget the items go into.
  CWidget* content() const { return content_.get(); }
  CWidget* ChildHost() const override { return content(); }
  PanelState state() const { return state_; }

  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void OnEnter(const PointerArgs& at) override;
  void OnLeave(const PointerArgs& at) override;
  bool OnKey(ActionCode action) override;
  void OnMessage(uint32_t code) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnAnimationStep(uint32_t id, double eased) override;
  void OnAnimationFinished(uint32_t id) override;

 private:
  void Slide(int32_t from_x, int32_t to_x);
  void SetItemsFocus(FocusState state);
  bool MoveFocus(bool forward);

  float horizontal_scale_, vertical_scale_;
  CWeakPtr<CWidget> content_;
  CRefPtr<CListLayout> layout_;
  std::unique_ptr<CAnimation> slide_;
  PanelState state_ = PanelState::Hidden;
  int32_t start_x_ = 0, end_x_ = 0, rest_x_ = 0, rest_y_ = 0;
  bool rest_known_ = false;
};

}  // namespace gui
