#include "gui/controls/choice/option_button_item_container.h"

#include "gui/controls/owner_events.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

COptionButtonItemContainer::COptionButtonItemContainer(CWidget* parent, int32_t width)
    : COptionItemContainer(parent, width) {
  // Unlike a row of a list, this row holds the focus itself: its container hears of it.
  SetRowFocus(RowFocus::Own);
  SetAction([this](uint32_t) { ReportActivation(); }, 0);
}

void COptionButtonItemContainer::ReportActivation() {
  // Activation goes to the row's own owner; Report holds back without an owner value or while disabled.
  CRefPtr<CContainer> keep(this);
  Report(owner_event::kChosen);
}

bool COptionButtonItemContainer::OnKey(ActionCode action) {
  // Tab is left to the page; Enter activates whether or not anyone hears it.
  if (action == action::kTab) return false;
  if (action == action::kEnter) {
    Activate();
    return true;
  }
  return CControlContainer::OnKey(action);
}

}  // namespace gui
