// CProgressBarContainer: a white box with an orange bar whose width is the bound value's share of a total.
#pragma once
#include "gui/toolkit/control/control_container.h"

namespace gui {

class CProgressBarContainer : public CControlContainer {
 public:
  static constexpr uint32_t kBoxColour = 0xFFFFFFFF, kBarColour = 0xFFF08040;
  static constexpr uint32_t kDefaultTotal = 100, kPercent = 100;
  static constexpr int32_t kBarInset = 1, kInitialBarWidth = 2;

  explicit CProgressBarContainer(CWidget* parent);

  CWidget* bar() const { return bar_.get(); }
  // The value (its first 32 bits, unsigned) out of `total`; a total of 0 counts as 100.
  void SetProgress(std::vector<uint8_t> value, uint32_t total);

  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void SetValue(std::vector<uint8_t> value) override { SetProgress(std::move(value), 0); }
  void SetState(ControlState state) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 private:
  CWeakPtr<CWidget> bar_;
};

}  // namespace gui
