// Simple Pointer: GetState reports the motion gathered since the last read and the buttons now.
#include "tests/host/internal/pointer.h"

#include "tests/host/internal/parts.h"

namespace host {

namespace {

Pointer& Ptr() { return P().pointer; }

efi::Status EFIAPI PointerReset(efi::SimplePointer*, bool) {
  Ptr().pending = {};
  Ptr().changed = false;
  return EFI_SUCCESS;
}

efi::Status EFIAPI GetState(efi::SimplePointer*, efi::SimplePointerState* state) {
  if (!state) return EFI_INVALID_PARAMETER;
  Pointer& pointer = Ptr();
  if (!pointer.changed) return EFI_NOT_READY;
  *state = pointer.pending;
  pointer.pending.relative_x = pointer.pending.relative_y = pointer.pending.relative_z = 0;
  pointer.changed = false;
  return EFI_SUCCESS;
}

void EFIAPI PointerWaitNotify(efi::Event event, void*) {
  if (Ptr().changed) efi::Ignore(P().events.Signal(event));
}

}  // namespace

void Pointer::Install(Parts& p, efi::Handle handle) {
  protocol.Reset.pointer = &PointerReset;
  protocol.GetState.pointer = &GetState;
  protocol.mode = &mode;
  mode = efi::SimplePointerMode{kResolution, kResolution, 0, true, true};
  efi::Ignore(p.events.Create(efi::event_type::kNotifyWait, efi::kTplNotify, &PointerWaitNotify, nullptr,
                              nullptr, &protocol.wait_for_input, true));
  efi::Ignore(p.handles.Install(&handle, efi::kSimplePointerProtocolGuid, &protocol));
}

void Pointer::Move(int32_t dx, int32_t dy, int32_t dz, bool left, bool right) {
  pending.relative_x += dx;
  pending.relative_y += dy;
  pending.relative_z += dz;
  pending.left_button = left;
  pending.right_button = right;
  changed = true;
  if (protocol.wait_for_input) efi::Ignore(P().events.Signal(protocol.wait_for_input));
}

void Machine::MovePointer(int32_t dx, int32_t dy, bool left, bool right, int32_t wheel) {
  parts_->pointer.Move(dx, dy, wheel, left, right);
}

}  // namespace host
