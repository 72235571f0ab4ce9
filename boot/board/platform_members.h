// The platform's members of the hook lists that reach other modules' services and the setup variables:
// legacy tables and the legacy region, the OS boot manager switch, TPM and Secure Boot state copied into
// the setup's variables, and the probes the front end uses.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"
#include "platform/uefi/device_path.h"

namespace boot {

// Hook 11: copies the ACPI root pointer, the "IFE$" mark and the SMBIOS entry point below 1 MB through
// the board's legacy-table service; EFI_NOT_FOUND without an ACPI table.
uint64_t CopyLegacyTablesHook(void*, uint64_t);
// Hook 9: zeroes the region the legacy tables went to when the compatibility support is on.
uint64_t ClearLegacyRegionHook(void*, uint64_t);
// Opens (on) or closes the DRAM behind 0xE0000-0xFFFFF for writes.
void SetLegacyRegionWritable(bool on);
// Hook 10: a legacy option that returned boots its further devices.
uint64_t RetryLegacyBootDevicesHook(void*, uint64_t);
// Hook 11: starts the OS boot manager of the board's switch from the first fixed disk that has it.
uint64_t LaunchOsBootManagerHook(void*, uint64_t);
// Hook 14: the TPM policy and "PCRBitmap" copied into the cached "Setup".
uint64_t CopyTpmStateToSetupHook(void*, uint64_t);
// Hooks 14 and 25: one state byte per Secure Boot key in "SecureVarPresent" (0 absent, 1 present, 2 its
// default, 3 its default plus more, 4 a vendor key), then the keys' state into the session's cache.
uint64_t BuildSecureVarPresentHook(void*, uint64_t);
// Hook 34, twice: on the processors that need it, a copy of the processor's setup variable.
uint64_t CacheCpuVariableCopyHook(void*, uint64_t);
uint64_t CacheCpuVariableCopySecondHook(void*, uint64_t);

// Whether the PCI function behind the path is an AHCI or NVMe controller other than the chipset's own.
bool IsAddOnStorageController(const efi::DevicePath* path);

// The SHA-256 digests of the vendor keys that "SecureVarPresent" reports as 4.
inline constexpr size_t kKeyDigestSize = 32;
extern const uint8_t kVendorKeyDigests[2][kKeyDigestSize];

// The legacy region recorded by the last table copy (address 0: none).
struct LegacyRegion {
  uint64_t address = 0, size = 0;
};
LegacyRegion CurrentLegacyRegion();
void ResetPlatformMembers();

}  // namespace boot
