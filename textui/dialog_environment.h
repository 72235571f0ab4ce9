// What the dialogs need to know of the boot flow: the post status (the graphical front end runs at 5, a boot
// is being launched at 7) and a way to clear the graphics screen. The driver wires both; until then the
// dialogs behave as at power-on.
#pragma once
#include <cstdint>

namespace textui {

inline constexpr uint8_t kPostStatusFrontEnd = 5, kPostStatusBooting = 7;

struct DialogEnvironment {
  uint8_t (*post_status)() = nullptr;
  void (*clear_graphics_screen)() = nullptr;
  // The key map's shift-state test (a key's state against a pattern).
  bool (*match_shift_state)(uint32_t state, uint32_t pattern) = nullptr;
};
void BindDialogEnvironment(const DialogEnvironment& environment);
uint8_t CurrentPostStatus();
void ClearGraphicsScreen();
// Without a bound test, a pattern matches a state that holds all of its bits.
bool MatchShiftState(uint32_t state, uint32_t pattern);

}  // namespace textui
