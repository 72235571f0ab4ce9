// CFlowContainer: children in wrapping rows that the user rearranges by dragging. When a drag ends the focus
// chain follows the new left-to-right order, so the keys go where the eye does.
#pragma once
#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/layout/flow_layout.h"

namespace gui {

class CFlowContainer : public CControlContainer {
 public:
  static const ContainerKind kKind;
  static constexpr uint32_t kStartXAttribute = 342, kStartYAttribute = 343, kHorizontalGapAttribute = 344,
                            kVerticalGapAttribute = 345;

  CFlowContainer(CWidget* parent, float horizontal_scale = 1.0f, float vertical_scale = 1.0f);

  // The widget the children go into.
  CWidget* content() const { return content_.get(); }
  CWidget* ChildHost() const override { return content(); }
  CFlowLayout* layout() const { return layout_.get(); }

  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void OnRelease(const PointerArgs& at) override;
  bool OnKey(ActionCode action) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 protected:
  ~CFlowContainer() override = default;

 private:
  bool FocusFound(Navigate code);

  float horizontal_scale_, vertical_scale_;
  CWeakPtr<CWidget> content_;
  CRefPtr<CFlowLayout> layout_;
};

}  // namespace gui
