/*
 * Places a painted line inside the control and keeps it fitted as the control moves or changes
 * size. The size handlers call the base class before reading the client's measurements, and the
 * line is reached through a weak pointer that is checked on each use.
 */
#include "gui/controls/display/separator_container.h"

#include "gui/toolkit/core/separator_line.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

CSeparatorContainer::CSeparatorContainer(CWidget* parent) : CControlContainer(parent) {
  // The toolkit's line painter, a solid horizontal bar in its widget's foreground colour; the widget tree
  // holds it.
  auto* painter = new CSeparatorLine(client(), RuleStyle::Bar, false);
  CWidget* line = painter->widget();
  line->SetForeground(kDefaultColour);
  line->SetHeight(kLineHeight);
  line_ = line;
}

void CSeparatorContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  uint32_t colour = TextColour(Look::Normal);
  bool given = false;
  // The colour counts only if this very list carries the attribute; a list without it, or a colour
  // of 0, puts the line back to the default white.
  for (const AttributeEntry& a : attributes) given |= a.id == attribute::kTextColour;
  if (CWidget* line = line_.get()) line->SetForeground(given && colour ? colour : kDefaultColour);
}

void CSeparatorContainer::SetState(ControlState state) {
  CControlContainer::SetState(state);
  // Every state except Hidden leaves the rule visible, Disabled included.
  widget()->SetVisible(state != ControlState::Hidden);
}

void CSeparatorContainer::OnXChanged() {
  // The line's position is relative to its parent, so it stays at 0 wherever the control moves.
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
    // The thickness is fixed, so a taller control only moves the line: a client height of 20 puts
    // its top at 10.
    line->SetHeight(kLineHeight);
    line->SetTop(client()->height() / 2);
  }
}

}  // namespace gui
