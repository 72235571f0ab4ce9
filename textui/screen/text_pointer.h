// The board's pointer over the text setup screen. Its area is the screen's cells, so the position it reads
// is a cell. A poll gives at most one pointer action (see mouse_event): a move, a click when a button is let
// go where it was pressed, and the left button held at every poll while it is held.
#pragma once
#include <cstdint>

#include "platform/uefi/pointer_protocol.h"
#include "textui/ui_object.h"

namespace textui {

class TextPointer {
 public:
  TextPointer() = default;
  TextPointer(const TextPointer&) = delete;
  TextPointer& operator=(const TextPointer&) = delete;
  ~TextPointer() { Close(); }

  // Without the board's pointer every poll finds nothing.
  void Open(uint16_t columns, uint16_t rows);
  void Close();
  bool Poll(MouseAction* action);

 private:
  efi::PointerProtocol* pointer_ = nullptr;
  MouseAction last_{};
  bool have_last_ = false;
  efi::PointerEvent held_ = efi::PointerEvent::kMove;  // the button held at the last poll
  uint32_t pressed_row_ = 0, pressed_column_ = 0;      // where it went down
};

}  // namespace textui
