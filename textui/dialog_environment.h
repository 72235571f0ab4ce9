// What the dialogs need to know of the boot flow: the post status (the graphical front end runs at 5, a boot
// is being launched at 7), a way to clear the graphics screen, and the functions behind special links. The
// driver wires them; until then the dialogs behave as at power-on.
#pragma once
#include <cstdint>

#include "engine/data/setup_data.h"
#include "platform/uefi/base.h"

namespace textui {

inline constexpr uint8_t kPostStatusFrontEnd = 5, kPostStatusBooting = 7;

struct DialogEnvironment {
  uint8_t (*post_status)() = nullptr;
  void (*clear_graphics_screen)() = nullptr;
  // The key map's shift-state test (a key's state against a pattern).
  bool (*match_shift_state)(uint32_t state, uint32_t pattern) = nullptr;
  // The hard-disk passwords of setup's drive questions (the question's offset in the drive record): a typed
  // password checked against the current drive, and a new one given to it. Null: no drive security here.
  efi::Status (*check_hdd_password)(uint16_t offset, const efi::Char16* password) = nullptr;
  efi::Status (*store_hdd_password)(uint32_t variable_id, uint16_t offset,
                                    const efi::Char16* password) = nullptr;
  // A link of the setup screen that stands for a board function: true when the function took the
  // activation. Null: every link goes to its page.
  bool (*run_special_control)(const engine::SetupControlRecord& control) = nullptr;
};
void BindDialogEnvironment(const DialogEnvironment& environment);
const DialogEnvironment& BoundDialogEnvironment();
uint8_t CurrentPostStatus();
void ClearGraphicsScreen();
// Without a bound test, a pattern matches a state that holds all of its bits.
bool MatchShiftState(uint32_t state, uint32_t pattern);
bool RunSpecialControl(const engine::SetupControlRecord& control);

}  // namespace textui
