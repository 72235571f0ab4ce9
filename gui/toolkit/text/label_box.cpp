/*
 * Builds the white tooltip box and shows or hides it. ShowTooltipText measures the text on the
 * box's label, sets the box's width, lets SetText fit the box around the wrapped label, and then
 * keeps it on the screen. Sizes run both ways: PlaceLabel takes the label's width from the box,
 * and SetText takes the box's size from the label.
 */
#include "gui/toolkit/text/label_box.h"

#include <algorithm>

#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/render/compositor.h"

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
  // Set before the box is sized, since PlaceLabel does nothing while label_ is null.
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

void ShowTooltipText(CGuiContext& gui, std::u16string_view text, int32_t x, int32_t y, int32_t below) {
  CWidget* tip = gui.compositor().tooltip();
  CWidget* screen = gui.compositor().root();
  if (!tip || !screen || !tip->container() || !tip->container()->IsKind(CLabelBox::kKind)) return;
  auto* box = static_cast<CLabelBox*>(tip->container());
  CTextLabel* label = box->label();
  if (!label) return;
  // Measured on one line first; the box then takes that width (at most its widest) and wraps in it.
  label->SetText(text);
  // SingleLineWidth drops the fraction of a pixel; the added one keeps a text of 100.6 pixels on
  // one line in 101, for a box of 107.
  int32_t width = std::min(label->SingleLineWidth() + 1, kLabelWidth) + 2 * kBorder;
  tip->SetWidth(std::min(width, screen->width()));
  box->SetText(text);
  y += below;
  if (x + tip->width() > screen->width()) x = screen->width() - tip->width();
  // y already includes `below`: with y 100, below 20, a box 40 high and a screen of 150, the
  // bottom would be 160, so the top becomes 60.
  if (y + tip->height() > screen->height()) y = y - below - tip->height();
  tip->SetPosition(std::max(x, 0), std::max(y, 0));
  tip->SetVisible(true);
  tip->BringToFront();
}

void HideTooltipText(CGuiContext& gui) {
  CWidget* tip = gui.compositor().tooltip();
  if (!tip || !tip->visible()) return;
  tip->SetVisible(false);
  tip->SendToBack();
}

}  // namespace gui
