#include "textui/dialog_environment.h"

namespace textui {
namespace {
DialogEnvironment bound;
}

void BindDialogEnvironment(const DialogEnvironment& environment) { bound = environment; }
const DialogEnvironment& BoundDialogEnvironment() { return bound; }
uint8_t CurrentPostStatus() { return bound.post_status ? bound.post_status() : 0; }
void ClearGraphicsScreen() {
  if (bound.clear_graphics_screen) bound.clear_graphics_screen();
}

bool MatchShiftState(uint32_t state, uint32_t pattern) {
  if (bound.match_shift_state) return bound.match_shift_state(state, pattern);
  return (state & pattern) == pattern;
}

bool RunSpecialControl(const engine::SetupControlRecord& control) {
  return bound.run_special_control && bound.run_special_control(control);
}

}  // namespace textui
