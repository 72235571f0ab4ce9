#include "gui/controls/display/separator_container.h"

#include "gui/toolkit/core/widget.h"

namespace gui {

CSeparatorContainer::CSeparatorContainer(CWidget* parent) : CControlContainer(parent) {
  // The line is a widget filled with its colour, owned by the widget tree.
  CWidget* line = new CWidget(client());
  line->SetNeedsRender(true);
  line->SetBackground(kDefaultColour);
  line->SetHeight(kLineHeight);
  line_ = line;
}

void CSeparatorContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  uint32_t colour = TextColour(Look::Normal);
  bool given = false;
  for (const AttributeEntry& a : attributes) given |= a.id == attribute::kTextColour;
  if (CWidget* line = line_.get()) line->SetBackground(given && colour ? colour : kDefaultColour);
}

void CSeparatorContainer::SetState(ControlState state) {
  CControlContainer::SetState(state);
  widget()->SetVisible(state != ControlState::Hidden);
}

void CSeparatorContainer::OnXChanged() {
  if (CWidget* line = line_.get()) line->SetLeft(0);
}

void CSeparatorContainer::OnYChanged() {
  if (CWidget* line = line_.get()) line->SetTop(client()->height() / 2);
}

void CSeparatorContainer::OnWidthChanged() {
  CControlContainer::OnWidthChanged();
  if (CWidget* line = line_.get()) line->SetWidth(client()->width());
}

void CSeparatorContainer::OnHeightChanged() {
  CControlContainer::OnHeightChanged();
  if (CWidget* line = line_.get()) {
    line->SetHeight(kLineHeight);
    line->SetTop(client()->height() / 2);
  }
}

}  // namespace gui
