// Before the reset that ends a setup session, each drive that keeps its software settings over a reset is
// told to stop, and no other drive hears a command.
#include <gtest/gtest.h>

#include <vector>

#include "engine/start/drive_settings.h"
#include "platform/uefi/drive_bus.h"
#include "tests/host/machine.h"

namespace {

struct Sent {
  const efi::DriveBusDrive* drive;
  efi::AtaCommandBlock command;
};
std::vector<Sent> sent;

efi::Status Execute(efi::DriveBusProtocol*, efi::DriveBusDrive* drive, efi::AtaCommandBlock* command) {
  sent.push_back({drive, *command});
  return EFI_DEVICE_ERROR;  // an answer that changes nothing
}

constexpr uint16_t kKeeps = efi::kDriveSettingsPreservation;

TEST(DriveSettings, OnlyPresentDrivesThatStillKeepTheirSettingsGetSetFeatures) {
  host::Machine m;
  sent.clear();
  size_t pool = m.PoolInUse();
  EXPECT_EQ(engine::DisableSataSettingsPreservation(), 0u);  // no drive bus: nothing to walk

  // Bus one: the drive that qualifies last, behind each way of not qualifying.
  efi::DriveBusDrive off_port{{}, efi::kNoDrivePort, efi::kDrivePresent, 0, kKeeps};
  efi::DriveBusDrive absent{{}, 1, 0, 0, kKeeps};
  efi::DriveBusDrive already_off{{}, 2, efi::kDrivePresent, 0, kKeeps | efi::kDriveSettingsPreservationOff};
  efi::DriveBusDrive cannot{{}, 3, efi::kDrivePresent, 0, 0};
  efi::DriveBusDrive keeps{{}, 4, efi::kDrivePresent, 0, kKeeps};
  off_port.link.next = &absent.link;
  absent.link.next = &already_off.link;
  already_off.link.next = &cannot.link;
  cannot.link.next = &keeps.link;
  efi::DriveBusProtocol one{efi::kPublished<&Execute>, &off_port.link};
  // Bus two: no drives at all.
  efi::DriveBusProtocol two{efi::kPublished<&Execute>, nullptr};
  m.Install(nullptr, efi::kDriveBusProtocolGuid, &one);
  m.Install(nullptr, efi::kDriveBusProtocolGuid, &two);

  EXPECT_EQ(engine::DisableSataSettingsPreservation(), 2u);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].drive, &keeps);
  const efi::AtaCommandBlock& c = sent[0].command;
  EXPECT_EQ(c.command, efi::kAtaSetFeatures);
  EXPECT_EQ(c.features, efi::kAtaDisableSataFeature);
  EXPECT_EQ(c.sector_count, efi::kSataSettingsPreservation);
  EXPECT_EQ(c.lba_low | c.lba_mid | c.lba_high | c.device | c.reserved, 0);
  EXPECT_EQ(m.PoolInUse(), pool);
}

}  // namespace
