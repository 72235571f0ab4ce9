// The pointer provider: polls the board's pointer protocol once per loop pass and reports a new state only
// when the position or the buttons changed. While the on-screen keyboard is under the pointer, the keyboard
// has the buttons.
#pragma once
#include "gui/toolkit/app/input_sources.h"
#include "platform/uefi/pointer_protocol.h"

namespace frontend {

class CPointerProvider : public gui::IPointerProvider {
 public:
  CPointerProvider(efi::PointerProtocol* pointer, uint32_t width, uint32_t height);
  efi::Status Poll(gui::PointerState& state) override;
  void PerPass() override;
  bool ButtonHeld() override;

 private:
  efi::PointerProtocol* pointer_;
  uint32_t width_, height_;
  int32_t last_x_ = 0, last_y_ = 0;
  efi::PointerEvent last_event_ = efi::PointerEvent::kMove;
  bool over_keyboard_ = false;
};

}  // namespace frontend
