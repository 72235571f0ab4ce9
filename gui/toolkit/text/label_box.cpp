#include "gui/toolkit/text/label_box.h"

#include "gui/toolkit/core/widget.h"

namespace gui {

const ContainerKind CLabelBox::kKind{"label box"};

namespace {
constexpr float kTextSizeAtScaleOne = 12;
constexpr int32_t kBorder = 3;
constexpr int32_t kLabelWidth = 300;
constexpr int32_t kInitialSide = 100;
constexpr uint32_t kBoxColour = 0xFFFFFFFF, kTextColour = 0xFF000000;
}  // namespace

CLabelBox::CLabelBox(CWidget* parent, float vertical_scale) : CContainer(parent) {
  SetKind(kKind);
  CWidget* box = widget();
  box->SetAutoSize(false, false, true);
  auto* label = new CTextLabel(box);
  label_ = label;
  label->SetFontSize(int32_t(vertical_scale * kTextSizeAtScaleOne));
  CWidget* text = label->widget();
  text->SetForeground(kTextColour);
  text->SetAutoSize(false, false, true);
  text->SetWidth(kLabelWidth);
  label->SetAlignment(HorizontalAlign::Left, VerticalAlign::Centre);
  box->SetSize(kInitialSide, kInitialSide);
  box->SetBackground(kBoxColour);
  box->SetVisible(false);
}

void CLabelBox::PlaceLabel() {
  CTextLabel* label = label_.get();
  if (!label || !widget()) return;
  CWidget* text = label->widget();
  text->SetPosition(kBorder, kBorder);
  text->SetWidth(widget()->width() - 2 * kBorder);
}

void CLabelBox::SetText(std::u16string_view text) {
  CTextLabel* label = label_.get();
  if (!label) return;
  label->SetText(text);
  CWidget* inner = label->widget();
  widget()->SetSize(inner->width() + 2 * kBorder, inner->height() + 2 * kBorder);
  inner->RequestRender();
}

}  // namespace gui
