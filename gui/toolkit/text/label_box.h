// CLabelBox: a white box with a text label inside, used as the tooltip.
#pragma once
#include <string_view>

#include "gui/toolkit/core/container.h"
#include "gui/toolkit/core/gui_context.h"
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

// The screen's tooltip box with a whole text (as wide as the text, wrapped past the box's widest), its top
// `below` pixels under (x, y) and kept whole on the screen: a box that would cross the right edge moves
// left, one that would cross the bottom goes above the place. Nothing without a tooltip box.
void ShowTooltipText(CGuiContext& gui, std::u16string_view text, int32_t x, int32_t y, int32_t below);
void HideTooltipText(CGuiContext& gui);

}  // namespace gui
