// Simple Pointer on the console input handle: motion and buttons that a test moves.
#pragma once
#include "platform/uefi/simple_pointer.h"

namespace host {

struct Parts;

class Pointer {
 public:
  // Counts per millimetre, as a USB mouse reports.
  static constexpr uint64_t kResolution = 8;

  void Install(Parts& parts, efi::Handle handle);
  void Move(int32_t dx, int32_t dy, int32_t dz, bool left, bool right);

  efi::SimplePointer protocol{};
  efi::SimplePointerMode mode{};
  efi::SimplePointerState pending{};
  bool changed = false;
};

}  // namespace host
