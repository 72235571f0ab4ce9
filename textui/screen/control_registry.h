// The control registry of the text setup screen: for each control type the class that shows it, whether it
// reports, the callback that takes the report and the kind of cookie the report comes in. A new value goes
// through the engine's change road (a callback question's driver hears it first and may refuse it); a page to
// go to opens it once the control's key is done.
#pragma once
#include <cstdint>

#include "textui/ui_object.h"

namespace textui {

// The control types of the screen's own controls beside those of the parsed forms.
inline constexpr uint16_t kLabelControlType = 2, kPageTabBarControlType = 0x0E;

struct ControlTypeRow {
  uint64_t control_type;
  const ControlMethodTable& (*table)();
  uint64_t has_callback;
  NotifyCallback notify;
  ControlCallbackCookie cookie;
};

// The row of a control type; null when no row takes it.
const ControlTypeRow* FindControlType(uint16_t control_type);
// The row of the links a link list is shown as, whatever its question's type.
const ControlTypeRow& LinkRowType();

}  // namespace textui
