// The platform's and the board's members of the hook lists: signals and calls to other modules, counters
// and small probes of the board's hardware. Each has the hook function's shape; their results are ignored
// unless the hook says otherwise.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"

namespace boot {

// Hook 8: the board's own key service polls its keys.
uint64_t PollBoardKeyServiceHook(void*, uint64_t);
// Hook 3: the OS boot manager switch checks setup entry.
uint64_t BoardSetupEntryCheckHook(void*, uint64_t);
// Hooks 11 and 12: the board's code around a UEFI boot.
uint64_t BoardBeforeUefiBootHook(void*, uint64_t);
uint64_t BoardAfterUefiBootHook(void*, uint64_t);
// Hook 13: one more save in "SetUpdateCountVar".
uint64_t CountSetupUpdatesHook(void*, uint64_t);
// Hook 1: a reset another module asked for is carried out now; it does not return then.
uint64_t ApplyPendingResetHook(void*, uint64_t);
// Hooks 1 and 35: tells the group waiting for console input that it exists (once it does).
uint64_t SignalConInReadyHook(void*, uint64_t);
// Hook 30: clears bit 1 of the extended CMOS byte 0x84.
uint64_t ClearCmosFlag84Hook(void*, uint64_t);

// Hook 38: notes the compatibility-support policy at setup start and arms `ApplyCsmPolicy` for the moment
// the board's CSM trigger appears.
uint64_t PrepareCsmPolicyHook(void*, uint64_t);
// Settles the session's cached "Setup" policy bytes; does nothing without a cached "Setup" long enough.
void ApplyCsmPolicy();

// Checks a Secure Boot key's signature lists and counts their signatures: EFI_SECURITY_VIOLATION for
// missing or oversized data, an unknown signature type, a list or signature size out of range, or lists
// that do not end exactly at `size`.
efi::Status CountSignatureListEntries(const void* data, size_t size, uint64_t* count);

bool IsCpuFamily17Model08();

// Forgets the one-shot state (tests and a new boot).
void ResetHookMembers();

}  // namespace boot
