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
  // A release holds no button, as a move does.
  if (event == efi::PointerEvent::kReleased) event = efi::PointerEvent::kMove;
  MouseAction now{uint32_t(y), uint32_t(x), mouse_event::kMove};
  bool released = held_ != efi::PointerEvent::kMove && event != held_;
  bool in_place = now.row == pressed_row_ && now.column == pressed_column_;
  if (event != efi::PointerEvent::kMove && event != held_)
    pressed_row_ = now.row, pressed_column_ = now.column;
  efi::PointerEvent was = held_;
  held_ = event;
  if (event == efi::PointerEvent::kLeftHeld) {
    now.event_kind = mouse_event::kLeftHeld;
  } else if (released && in_place) {
    now.event_kind =
        was == efi::PointerEvent::kRightHeld ? mouse_event::kRightClick : mouse_event::kLeftClick;
    if (was != efi::PointerEvent::kRightHeld && was != efi::PointerEvent::kLeftHeld) return false;
  } else if (event != efi::PointerEvent::kMove) {
    return false;  // the right or another button held: its click comes when it is let go
  }
  bool same =
      have_last_ && now.row == last_.row && now.column == last_.column && now.event_kind == last_.event_kind;
  last_ = now;
  have_last_ = true;
  // A held left button is reported at every poll, so that what it drags keeps following the pointer.
  if (same && now.event_kind != mouse_event::kLeftHeld) return false;
  *action = now;
  return true;
}

}  // namespace textui
