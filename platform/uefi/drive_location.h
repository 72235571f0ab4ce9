// The board storage driver's drive-location protocol on a disk handle: its sixth operation gives the port
// and channel of the drive; the instance also names the PCI I/O of the controller. And the part of PCI I/O
// that reads configuration space.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

struct PciIo {
  Function<Status()> PollMem, PollIo, MemRead, MemWrite, IoRead, IoWrite;
  Function<Status(PciIo*, uint32_t width, uint32_t offset, uint64_t count, void* buffer)> PciRead;  // 6
  Function<Status()> PciWrite, CopyMem, Map, Unmap, AllocateBuffer, FreeBuffer, Flush;
  Function<Status(PciIo*, uint64_t* segment, uint64_t* bus, uint64_t* device, uint64_t* function)>
      GetLocation;  // 14
};
static_assert(offsetof(PciIo, PciRead) == 48);
static_assert(offsetof(PciIo, GetLocation) == 112);
inline constexpr Guid kPciIoProtocolGuid = MakeGuid("4CF5B200-68B8-4CA5-9EEC-B23E3F50029A");
inline constexpr uint32_t kPciWidthUint16 = 1;
inline constexpr uint32_t kPciWidthUint32 = 2;

struct DriveLocation {
  Function<Status()> Reserved0, Reserved1, Reserved2, Reserved3, Reserved4;
  Function<Status(DriveLocation*, uint32_t* port, uint32_t* channel)> GetLocation;  // the sixth
  PciIo* pci_io;
};
static_assert(offsetof(DriveLocation, GetLocation) == 40);
static_assert(offsetof(DriveLocation, pci_io) == 48);

inline constexpr Guid kDriveLocationProtocolGuid = MakeGuid("D432A67F-14DC-484B-B3BB-3F0291849327");

}  // namespace efi
