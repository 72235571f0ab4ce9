// The events that controls report to their owners, and the services above the controls that they call.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/uefi/base.h"

namespace gui {

namespace owner_event {
inline constexpr uint32_t kChosen = 9, kDismissed = 13, kEditStarted = 31, kClicked = 32;
}  // namespace owner_event

// What a control asks of the front end: scale factors, a message box, showing the current page again.
class IControlServices {
 public:
  virtual double VerticalScale() { return 1.0; }
  virtual double HorizontalScale() { return 1.0; }
  // A box with one Ok button; returns when the user has closed it.
  virtual void MessageBox(std::u16string_view title, std::u16string_view text) {}
  // Shows the current page again with the item of `owner_value` focused.
  virtual void ShowPageAgain(uint64_t owner_value) {}
  // An option list hands a choice to a modal selection list first; true when that list took it.
  virtual bool TakeModalChoice(int16_t index) { return false; }
  // Reads the firmware clock; false when it could not be read.
  virtual bool ReadTime(efi::Time& time) { return false; }
  // The front end's periodic value refresh waits while a drop-down list is open.
  virtual void SetTimedRefresh(bool on) {}
  // The captions of a two-state switch in the language shown.
  virtual std::u16string SwitchCaption(bool on) { return on ? u"On" : u"Off"; }

 protected:
  ~IControlServices() = default;
};

// A text value: UCS-2 characters and a terminator, as value type Text carries it.
std::vector<uint8_t> TextValue(std::u16string_view text);

// The services in use: the front end installs its own; until then a neutral set answers.
IControlServices& ControlServices();
void SetControlServices(IControlServices* services);

}  // namespace gui
