// CLabelBox: a white box with a text label inside, used as the tooltip.
#pragma once
#include <string_view>

#include "gui/toolkit/core/container.h"
#include "gui/toolkit/text/text_label.h"

namespace gui {

class CLabelBox : public CContainer {
 public:
  static const ContainerKind kKind;
  // `vertical_scale` is the screen's vertical scale factor; the text is 12 pixels at 1.0.
  CLabelBox(CWidget* parent, float vertical_scale);

  void SetText(std::u16string_view text);
  CTextLabel* label() const { return label_.get(); }
  void OnXChanged() override { PlaceLabel(); }
  void OnYChanged() override { PlaceLabel(); }
  void OnWidthChanged() override { PlaceLabel(); }

 protected:
  ~CLabelBox() override = default;

 private:
  void PlaceLabel();
  CWeakPtr<CTextLabel> label_;
};

}  // namespace gui
