// CPictureContainer: a picture in two stacked layers: the image layer shows the normal or the disabled
// look's image, the hover layer above it the hover look's. A picture without a hover image keeps its hover
// layer transparent.
#pragma once
#include "gui/toolkit/control/control_container.h"

namespace gui {

class CPictureContainer : public CControlContainer {
 public:
  explicit CPictureContainer(CWidget* parent);

  CWidget* imageLayer() const { return image_.get(); }
  CWidget* hoverLayer() const { return hover_.get(); }

  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void SetState(ControlState state) override;
  void UpdateStateLook() override;
  void OnEnter(const PointerArgs& at) override;
  void OnLeave(const PointerArgs& at) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 protected:
  ~CPictureContainer() override = default;
  bool Inert() const { return state() != ControlState::Normal; }

 private:
  CWeakPtr<CWidget> image_, hover_;
  bool disabled_image_ = false, hover_image_ = false;
};

}  // namespace gui
