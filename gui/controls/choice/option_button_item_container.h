// COptionButtonItemContainer: an option row that stands by itself as a button: it takes the focus like any
// control, and a click or Enter reports owner event 9 to its own owner.
#pragma once
#include "gui/controls/choice/option_item_container.h"

namespace gui {

class COptionButtonItemContainer : public COptionItemContainer {
 public:
  COptionButtonItemContainer(CWidget* parent, int32_t width);

  bool OnKey(ActionCode action) override;

 protected:
  ~COptionButtonItemContainer() override = default;

 private:
  void ReportActivation();
};

}  // namespace gui
