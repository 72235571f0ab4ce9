// Drives behind Disk Info and the root bridge that answers for their controller, for the storage port lines.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/uefi/disk_info.h"

namespace storage_test {

// A drive behind Disk Info: its place on the controller and its IDENTIFY data.
struct Drive {
  static efi::Status Unused(efi::DiskInfo*, void*, uint32_t*) { return EFI_UNSUPPORTED; }
  static efi::Status Sense(efi::DiskInfo*, void*, uint32_t*, uint8_t*) { return EFI_UNSUPPORTED; }
  static Drive* Of(efi::DiskInfo* d) { return reinterpret_cast<Drive*>(d); }
  static efi::Status Identify(efi::DiskInfo* d, void* data, uint32_t* size) {
    if (*size < 512) return EFI_BUFFER_TOO_SMALL;
    std::memcpy(data, Of(d)->identify, 512);
    *size = 512;
    return EFI_SUCCESS;
  }
  static efi::Status WhichIde(efi::DiskInfo* d, uint32_t* channel, uint32_t* device) {
    *channel = Of(d)->channel;
    *device = 0;
    return EFI_SUCCESS;
  }
  Drive(const char* model, uint64_t sectors, uint32_t channel_) : channel(channel_) {
    protocol = {{},
                efi::kPublished<&Unused>,
                efi::kPublished<&Identify>,
                efi::kPublished<&Sense>,
                efi::kPublished<&WhichIde>};
    char padded[40];
    std::memset(padded, ' ', 40);
    std::memcpy(padded, model, strlen(model));
    for (int i = 0; i < 40; i += 2)
      identify[54 + i] = uint8_t(padded[i + 1]), identify[55 + i] = uint8_t(padded[i]);
    identify[83 * 2 + 1] = 1u << 2;  // word 83 bit 10: 48-bit sector count
    std::memcpy(&identify[200], &sectors, 8);
  }
  efi::DiskInfo protocol;  // first: the protocol pointer is the drive's
  uint8_t identify[512] = {};
  uint32_t channel;
};

struct RootBridge {
  static efi::Status Poll(efi::PciRootBridgeIo*) { return EFI_UNSUPPORTED; }
  static efi::Status Read(efi::PciRootBridgeIo*, efi::PciWidth, uint64_t address, uint64_t, void* buffer) {
    *static_cast<uint8_t*>(buffer) = address == efi::PciConfigAddress(0, 0x11, 0, 0x0A) ? 6 : 0xFF;  // AHCI
    return EFI_SUCCESS;
  }
  efi::PciRootBridgeIo protocol{nullptr,
                                efi::kPublished<&Poll>,
                                efi::kPublished<&Poll>,
                                {},
                                {},
                                {efi::kPublished<&Read>, efi::kPublished<&Read>}};
};

inline std::vector<uint8_t> PciPath(uint8_t device, uint8_t function) {
  return {1, 1, 6, 0, function, device, 0x7F, 0xFF, 4, 0};
}

}  // namespace storage_test
