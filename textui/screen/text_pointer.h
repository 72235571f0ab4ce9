// The board's pointer over the text setup screen. Its area is the screen's cells, so the position it reads
// is a cell; each poll that finds the pointer moved, or its button state changed, gives one pointer action
// whose event kind is the pointer's own event number. While the left button is held every poll gives one.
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
};

}  // namespace textui
