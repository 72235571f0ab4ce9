#include "frontend/pointer_provider.h"

#include "gui/controls/keyboard/soft_keyboard_bridge.h"
#include "gui/toolkit/core/widget.h"

namespace frontend {
namespace {
int32_t Clamp(int32_t v, uint32_t size) { return v < 0 ? 0 : (v >= int32_t(size) ? int32_t(size) - 1 : v); }
}  // namespace

CPointerProvider::CPointerProvider(efi::PointerProtocol* pointer, uint32_t width, uint32_t height)
    : pointer_(pointer), width_(width), height_(height) {
  efi::Ignore(pointer_->Sample(pointer_, nullptr));
  uint32_t buttons = 0;
  efi::Ignore(pointer_->ReadPosition(pointer_, &last_x_, &last_y_, &buttons));
  efi::Ignore(pointer_->ReadEvent(pointer_, &last_event_));
}

efi::Status CPointerProvider::Poll(gui::PointerState& state) {
  if (!pointer_) return EFI_DEVICE_ERROR;
  efi::Ignore(pointer_->Sample(pointer_, nullptr));
  int32_t x = last_x_, y = last_y_;
  uint32_t buttons = 0;
  efi::PointerEvent event = efi::PointerEvent::kMove;
  if (efi::IsError(pointer_->ReadPosition(pointer_, &x, &y, &buttons))) return EFI_NOT_READY;
  // Over the on-screen keyboard the buttons are the keyboard's (it reads them through its own table): the
  // screen below sees the pointer move, never a press.
  if (gui::CSoftKeyboardBridge* keyboard = gui::SoftKeyboard(); keyboard && keyboard->HitTest(x, y)) {
    if (x == last_x_ && y == last_y_ && over_keyboard_) return EFI_NOT_READY;
    last_x_ = x, last_y_ = y, last_event_ = efi::PointerEvent::kMove;
    over_keyboard_ = true;
    state = gui::PointerState{};
    state.x = Clamp(x, width_), state.y = Clamp(y, height_);
    return EFI_SUCCESS;
  }
  over_keyboard_ = false;
  if (efi::IsError(pointer_->ReadEvent(pointer_, &event))) event = efi::PointerEvent::kMove;
  // A wheel notch is an event of its own; a held button repeats and is no news.
  bool wheel = event == efi::PointerEvent::kWheelUp || event == efi::PointerEvent::kWheelDown;
  if (!wheel && x == last_x_ && y == last_y_ && event == last_event_) return EFI_NOT_READY;
  last_x_ = x, last_y_ = y, last_event_ = event;
  state.x = Clamp(x, width_);
  state.y = Clamp(y, height_);
  state.left = event == efi::PointerEvent::kLeftHeld;
  state.right = event == efi::PointerEvent::kRightHeld;
  // A release (code 4) holds no button: the press it ends is let go.
  state.wheel_up = event == efi::PointerEvent::kWheelUp;
  state.wheel_down = event == efi::PointerEvent::kWheelDown;
  return EFI_SUCCESS;
}

bool CPointerProvider::ButtonHeld() {
  return pointer_ && pointer_->IsButtonHeld && pointer_->IsButtonHeld(this, pointer_);
}

void CPointerProvider::PerPass() {
  if (pointer_ && pointer_->Service) pointer_->Service(this);
}

}  // namespace frontend
