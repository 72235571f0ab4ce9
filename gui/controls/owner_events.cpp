#include "gui/controls/owner_events.h"

namespace gui {

namespace {
class CNeutralServices : public IControlServices {};
CNeutralServices neutral_services;
IControlServices* services = &neutral_services;
}  // namespace

std::vector<uint8_t> TextValue(std::u16string_view text) {
  std::vector<uint8_t> bytes;
  bytes.reserve(2 * (text.size() + 1));
  for (char16_t c : text) bytes.push_back(uint8_t(c)), bytes.push_back(uint8_t(c >> 8));
  bytes.push_back(0), bytes.push_back(0);
  return bytes;
}

IControlServices& ControlServices() { return *services; }
void SetControlServices(IControlServices* s) { services = s ? s : &neutral_services; }

}  // namespace gui
