/*
 * Draws progress by resizing a child bar inside a box. SetProgress stores the value through the
 * base class, reads it back as a 32-bit count, turns it into a whole percentage and sizes the bar
 * from that. The bar is held weakly, so the methods check that it still exists before touching it.
 */
#include "gui/controls/display/progress_bar_container.h"

#include <algorithm>

#include "gui/toolkit/core/widget.h"
#include "platform/byte_reader.h"

namespace gui {

CProgressBarContainer::CProgressBarContainer(CWidget* parent) : CControlContainer(parent) {
  CWidget* bar = new CWidget(client());
  bar->SetNeedsRender(true);
  bar->SetPosition(kBarInset, kBarInset);
  bar->SetWidth(kInitialBarWidth);
  bar->SetVisible(true);
  bar_ = bar;
  widget()->SetBackground(kBoxColour);
}

void CProgressBarContainer::SetProgress(std::vector<uint8_t> value, uint32_t total) {
  // Noted before the move, which empties the vector. An empty value is still stored, but the bar
  // keeps its last width.
  bool present = !value.empty();
  CControlContainer::SetValue(std::move(value));
  CWidget* bar = bar_.get();
  if (!present || !bar) return;
  if (total == 0) total = kDefaultTotal;
  platform::ByteReader reader(this->value());
  // Held in 64 bits so that multiplying a full 32-bit count by 100 cannot overflow. A count of 30
  // out of 40 gives 75 percent.
  uint64_t done = reader.U32();
  // More than the total fills the box, never more.
  uint64_t percent = std::min<uint64_t>(done * kPercent / total, kPercent);
  bar->SetVisible(true);
  // The inset is taken off both sides: a box 202 wide at 75 percent gives 200 * 75 / 100 = 150. A
  // box narrower than its insets counts as 0.
  bar->SetWidth(int32_t(uint64_t(std::max(widget()->width() - 2 * kBarInset, 0)) * percent / kPercent));
  bar->SetBackground(kBarColour);
}

void CProgressBarContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  if (CWidget* bar = bar_.get(); bar && Background(Look::Normal))
    bar->SetBackground(Background(Look::Normal));
}

void CProgressBarContainer::SetState(ControlState state) {
  CControlContainer::SetState(state);
  if (CWidget* bar = bar_.get(); bar && state == ControlState::Disabled && Background(Look::Disabled))
    bar->SetBackground(Background(Look::Disabled));
}

void CProgressBarContainer::OnWidthChanged() {
  CControlContainer::OnWidthChanged();
  if (CWidget* bar = bar_.get()) bar->SetWidth(client()->width() - kBarInset);
}

void CProgressBarContainer::OnHeightChanged() {
  CControlContainer::OnHeightChanged();
  if (CWidget* bar = bar_.get()) bar->SetHeight(client()->height() - 2 * kBarInset);
}

}  // namespace gui
