// The message that a boot-flow row may show before the wait: a text-mode box without buttons that its own
// one-shot timer closes after the row's seconds (with 0 seconds it stays until the next message).
#pragma once
#include <cstdint>

#include "platform/uefi/base.h"

namespace boot {

efi::Status ShowBootFlowMessage(uint16_t string_id, uint16_t seconds);
bool BootFlowMessageOpen();
// Closes the box and its timer; for the end of the flow and for tests.
void CloseBootFlowMessage();

}  // namespace boot
