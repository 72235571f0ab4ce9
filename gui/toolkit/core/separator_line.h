// CSeparatorLine: draws a rule into its widget in the widget's foreground colour: a hairline along one
// edge, or a bar as thick as the widget, plain or fading out by a radial gradient.
#pragma once
#include "gui/toolkit/core/container.h"

namespace gui {

enum class RuleStyle : int32_t {
  EdgeHairline = 0,     // along the bottom edge (the right edge when vertical)
  Bar = 1,              // through the middle, as thick as the widget
  FadeFromFarEnd = 4,   // a bar, brightest at the far end, fading towards the near one
  FadeFromNearEnd = 5,  // a bar, brightest at the near end, fading towards the far one
  FadeFromMiddle = 6,   // a bar, brightest in the middle, fading towards both ends
};

class CSeparatorLine : public CContainer {
 public:
  static const ContainerKind kKind;
  CSeparatorLine(CWidget* parent, RuleStyle style, bool vertical);

  void SetStyle(RuleStyle style) { style_ = style; }
  void Draw(cairo_t* canvas) override;

 protected:
  ~CSeparatorLine() override = default;

 private:
  void DrawBar(cairo_t* canvas, double width, double height, uint32_t colour);

  RuleStyle style_;
  bool vertical_;
};

}  // namespace gui
