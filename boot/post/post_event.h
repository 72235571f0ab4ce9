// An event that a step of the power-on flow may leave armed for the length of the power-on screen (a timer
// of its own, say). It must not fire into a started image: before a UEFI image starts it is cancelled and
// closed. The flow itself records none; a board module that arms one records it here.
#pragma once
#include <cstdint>

#include "platform/uefi/base.h"

namespace boot {

// Takes over the event; an event recorded earlier is cancelled and closed first.
void RecordPostEvent(efi::Event event);
efi::Event RecordedPostEvent();
// Cancels (when it is a timer) and closes the recorded event; nothing when none is recorded.
void CancelPostEvent();
// Hook 11's fallback and first member.
uint64_t CancelPostEventHook(void*, uint64_t);
// Drops the record without touching the event (a new boot, tests).
void ForgetPostEvent();

}  // namespace boot
