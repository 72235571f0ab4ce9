#include "textui/screen/text_pointer.h"

#include "platform/system.h"

namespace textui {

void TextPointer::Open(uint16_t columns, uint16_t rows) {
  Close();
  void* found = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&efi::kPointerProtocolGuid, nullptr, &found)) || !found)
    return;
  auto* pointer = static_cast<efi::PointerProtocol*>(found);
  if (efi::IsError(pointer->SetArea(pointer, 0, 0, columns, rows))) return;
  efi::Ignore(pointer->SetInputMask(pointer, efi::pointer_input::kAll));
  // A text console has nowhere to draw a cursor.
  efi::Ignore(pointer->SetCursorMode(pointer, efi::PointerCursorMode::kNone));
  efi::Ignore(pointer->Start(pointer));
  pointer_ = pointer;
  have_last_ = false;
}

void TextPointer::Close() {
  if (!pointer_) return;
  efi::Ignore(pointer_->Release(pointer_));
  pointer_ = nullptr;
}

bool TextPointer::Poll(MouseAction* action) {
  if (!pointer_ || !action) return false;
  pointer_->Service(this);
  int32_t x = 0, y = 0;
  efi::PointerEvent event = efi::PointerEvent::kMove;
  if (efi::IsError(pointer_->Sample(pointer_, nullptr)) ||
      efi::IsError(pointer_->ReadPosition(pointer_, &x, &y, nullptr)) ||
      efi::IsError(pointer_->ReadEvent(pointer_, &event)) || x < 0 || y < 0)
    return false;
  MouseAction now{uint32_t(y), uint32_t(x), uint32_t(event)};
  bool same =
      have_last_ && now.row == last_.row && now.column == last_.column && now.event_kind == last_.event_kind;
  last_ = now;
  have_last_ = true;
  // A held left button is reported at every poll, so that what it drags keeps following the pointer.
  if (same && now.event_kind != uint32_t(efi::PointerEvent::kLeftHeld)) return false;
  *action = now;
  return true;
}

}  // namespace textui
