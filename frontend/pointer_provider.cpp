#include "frontend/pointer_provider.h"

namespace frontend {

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
  if (efi::IsError(pointer_->ReadEvent(pointer_, &event))) event = efi::PointerEvent::kMove;
  // A wheel notch is an event of its own; a held button repeats and is no news.
  bool wheel = event == efi::PointerEvent::kWheelUp || event == efi::PointerEvent::kWheelDown;
  if (!wheel && x == last_x_ && y == last_y_ && event == last_event_) return EFI_NOT_READY;
  last_x_ = x, last_y_ = y, last_event_ = event;
  state.x = x < 0 ? 0 : (x >= int32_t(width_) ? int32_t(width_) - 1 : x);
  state.y = y < 0 ? 0 : (y >= int32_t(height_) ? int32_t(height_) - 1 : y);
  state.left = event == efi::PointerEvent::kLeftHeld;
  state.right = event == efi::PointerEvent::kRightHeld;
  state.other = event == efi::PointerEvent::kOtherHeld;
  state.wheel_up = event == efi::PointerEvent::kWheelUp;
  state.wheel_down = event == efi::PointerEvent::kWheelDown;
  return EFI_SUCCESS;
}

void CPointerProvider::PerPass() {
  if (pointer_ && pointer_->Service) pointer_->Service(this);
}

}  // namespace frontend
