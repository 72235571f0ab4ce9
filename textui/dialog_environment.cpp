#include "textui/dialog_environment.h"

namespace textui {
namespace {
DialogEnvironment bound;
}

void BindDialogEnvironment(const DialogEnvironment& environment) { bound = environment; }
uint8_t CurrentPostStatus() { return bound.post_status ? bound.post_status() : 0; }
void ClearGraphicsScreen() {
  if (bound.clear_graphics_screen) bound.clear_graphics_screen();
}

}  // namespace textui
