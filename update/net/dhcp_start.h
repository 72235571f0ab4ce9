// Cable_Init: one DHCP exchange on a controller through the platform's DHCP4 driver; the address, mask and
// a default route through the router go into the caller's CableIpConfig.
#pragma once
#include "platform/uefi/base.h"
#include "update/net/network_addresses.h"

namespace update::net {

// The exchange must end bound within this.
inline constexpr uint32_t kDhcpWaitMs = 11000;

// EFI_SUCCESS with `result` filled (its route entry is pool memory that passes to the caller);
// EFI_INVALID_PARAMETER, EFI_LOAD_ERROR, EFI_TIMEOUT, EFI_NO_MAPPING for an exchange that ended without an
// address (the caller then tries its next controller), or a failing UEFI status.
efi::Status StartDhcp(efi::Handle image, efi::Handle controller, CableIpConfig* result);

}  // namespace update::net
