// The legacy side of a launch: the BBS boot priorities that tell the Legacy BIOS which device to try
// first, the legacy boot itself, and the box that reports an image Secure Boot refused.
#pragma once
#include <cstddef>
#include <cstdint>

#include "boot/options/boot_options.h"
#include "platform/uefi/base.h"
#include "platform/uefi/device_path.h"

namespace boot {

namespace bbs_priority {
inline constexpr uint16_t kDoNotBoot = 0xFFFC, kReserved = 0xFFFD, kUnprioritised = 0xFFFE, kIgnore = 0xFFFF;
}

// Before a launch by number: the devices of `entry` (order null) or of every legacy option of `order`
// get priorities counting from 0 in group order; devices missing from their group are not booted.
efi::Status PrepareBbsPriorities(const BootOptionEntry& entry, const uint16_t* order, size_t order_count);
// Before a launch of one legacy device from a boot list: that device first, the others behind it in
// BootOrder and group order.
efi::Status PrioritizeBbsDevice(const BootOptionEntry& entry, size_t device);
efi::Status AssignBbsPriorities(uint16_t first);

// The Legacy BIOS boots the BBS path; its locate status without one.
efi::Status LegacyBootPath(const efi::DevicePath* path);

// The Secure Boot violation box after a boot attempt: legacy boots for EFI_SECURITY_VIOLATION, UEFI loads
// also for EFI_ACCESS_DENIED.
void ReportLegacySecurityViolation(efi::Status status);
void ReportUefiSecurityViolation(efi::Status status);

}  // namespace boot
