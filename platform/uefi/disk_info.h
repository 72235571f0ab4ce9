// EFI_DISK_INFO_PROTOCOL and the PCI Root Bridge I/O protocol's configuration access.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

struct DiskInfo {
  Guid interface;
  Function<Status(DiskInfo*, void* data, uint32_t* size)> Inquiry;
  Function<Status(DiskInfo*, void* data, uint32_t* size)> Identify;
  Function<Status(DiskInfo*, void* data, uint32_t* size, uint8_t* count)> SenseData;
  Function<Status(DiskInfo*, uint32_t* channel, uint32_t* device)> WhichIde;
};
static_assert(offsetof(DiskInfo, Identify) == 24);
static_assert(offsetof(DiskInfo, WhichIde) == 40);
inline constexpr Guid kDiskInfoProtocolGuid = MakeGuid("D432A67F-14DC-484B-B3BB-3F0291849327");

enum class PciWidth : uint32_t { kUint8 = 0, kUint16 = 1, kUint32 = 2 };
struct PciRootBridgeIo;
struct PciRootBridgeAccess {
  Function<Status(PciRootBridgeIo*, PciWidth, uint64_t address, uint64_t count, void* buffer)> Read;
  Function<Status(PciRootBridgeIo*, PciWidth, uint64_t address, uint64_t count, void* buffer)> Write;
};
struct PciRootBridgeIo {
  Handle parent;
  Function<Status(PciRootBridgeIo*)> PollMem, PollIo;
  PciRootBridgeAccess Mem, Io, Pci;
  // CopyMem, Map, Unmap, buffers, attributes and configuration follow; not used here.
};
static_assert(offsetof(PciRootBridgeIo, Pci) == 56);
inline constexpr Guid kPciRootBridgeIoProtocolGuid = MakeGuid("2F707EBB-4A1A-11D4-9A38-0090273FC14D");
// Root Bridge I/O's configuration address of bus, device, function and register.
inline constexpr uint64_t PciConfigAddress(uint32_t bus, uint32_t device, uint32_t function, uint32_t reg) {
  return uint64_t(bus) << 24 | uint64_t(device) << 16 | uint64_t(function) << 8 | reg;
}

}  // namespace efi
