#include "update/screens/dialog_services.h"

#include "frontend/screens/dialogs.h"

namespace update {

const UpdateDialogServices& FrontEndDialogs() {
  static constexpr UpdateDialogServices services{&frontend::GuiMessageBoxTexts, &frontend::GuiProgressBox};
  return services;
}

}  // namespace update
