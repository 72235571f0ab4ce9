// CSeparatorContainer: the thin rule between a dialog's heading and its list: a 2-pixel line across the
// control, centred vertically, in the normal text colour (white without one).
#pragma once
#include "gui/toolkit/control/control_container.h"

namespace gui {

class CSeparatorContainer : public CControlContainer {
 public:
  static constexpr int32_t kLineHeight = 2;
  static constexpr uint32_t kDefaultColour = 0xFFFFFFFF;

  explicit CSeparatorContainer(CWidget* parent);

  CWidget* line() const { return line_.get(); }

  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void SetState(ControlState state) override;
  void OnXChanged() override;
  void OnYChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 private:
  CWeakPtr<CWidget> line_;
};

}  // namespace gui
