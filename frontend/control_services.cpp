#include "frontend/control_services.h"

#include <string>

#include "frontend/screens/dialogs.h"
#include "platform/system.h"

namespace frontend {

void CSessionControlServices::MessageBox(std::u16string_view title, std::u16string_view text) {
  // The box wants terminated texts.
  std::u16string t(title), m(text);
  uint8_t choice = 0;
  efi::Ignore(GuiMessageBoxTexts(t.c_str(), m.c_str(), kBoxOk, &choice));
}

bool CSessionControlServices::ReadTime(efi::Time& time) {
  return !efi::IsError(platform::Runtime().GetTime(&time, nullptr));
}

}  // namespace frontend
