// The platform's drive-bus protocol, one instance per storage controller: the drives found on it, as a
// singly linked list of the module's own drive records, and a function that sends an ATA command to one of
// them. Only the parts this driver reads are declared: the link (the record's first member), the port, the
// status byte and the feature word; the rest of a record is the module's.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

// The task-file registers of one ATA command; what a field of SET FEATURES means is the command's.
struct AtaCommandBlock {
  uint8_t features;
  uint8_t sector_count;
  uint8_t lba_low;
  uint8_t lba_mid;
  uint8_t lba_high;
  uint8_t device;
  uint8_t command;
  uint8_t reserved;
};
static_assert(sizeof(AtaCommandBlock) == 8);

struct DriveBusLink {
  DriveBusLink* next;  // null ends the list
};

struct DriveBusDrive {
  DriveBusLink link;
  uint16_t port;  // kNoDrivePort: not on a port
  uint8_t status;
  uint8_t reserved;
  uint16_t features;
};
static_assert(offsetof(DriveBusDrive, link) == 0);
static_assert(offsetof(DriveBusDrive, port) == 8);
static_assert(offsetof(DriveBusDrive, status) == 10);
static_assert(offsetof(DriveBusDrive, features) == 12);

inline constexpr uint16_t kNoDrivePort = 0xFFFF;
inline constexpr uint8_t kDrivePresent = 0x40;
// The feature word: the drive keeps its software settings over a link reset, and that is already off.
inline constexpr uint16_t kDriveSettingsPreservation = 0x02, kDriveSettingsPreservationOff = 0x04;

struct DriveBusProtocol {
  Function<Status(DriveBusProtocol* self, DriveBusDrive* drive, AtaCommandBlock* command)> ExecuteAta;  // 0
  DriveBusLink* drives;  // 8: the first drive's link, null when none
};
static_assert(offsetof(DriveBusProtocol, drives) == 8);

inline constexpr Guid kDriveBusProtocolGuid = MakeGuid("B2FA4764-3B6E-43D3-91DF-87D15A3E5668");

// SET FEATURES, and its sub-command that turns a SATA feature off; the count names the feature.
inline constexpr uint8_t kAtaSetFeatures = 0xEF, kAtaDisableSataFeature = 0x90,
                         kSataSettingsPreservation = 0x06;

}  // namespace efi
