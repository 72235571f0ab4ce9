#include "engine/start/drive_settings.h"

#include "platform/system.h"
#include "platform/uefi/drive_bus.h"

namespace engine {
namespace {

// A controller has a handful of ports; a list longer than this has lost its end.
constexpr uint32_t kMaxDrivesPerBus = 256;

bool KeepsSettings(const efi::DriveBusDrive& drive) {
  return drive.port != efi::kNoDrivePort && (drive.status & efi::kDrivePresent) &&
         (drive.features & efi::kDriveSettingsPreservation) &&
         !(drive.features & efi::kDriveSettingsPreservationOff);
}

}  // namespace

uint32_t DisableSataSettingsPreservation() {
  efi::BootServices& boot = platform::Boot();
  uint64_t count = 0;
  efi::Handle* handles = nullptr;
  if (efi::IsError(boot.LocateHandleBuffer(efi::LocateSearch::ByProtocol, &efi::kDriveBusProtocolGuid,
                                           nullptr, &count, &handles)) ||
      !handles)
    return 0;
  for (uint64_t i = 0; i < count; i++) {
    efi::DriveBusProtocol* bus = nullptr;
    if (efi::IsError(
            boot.HandleProtocol(handles[i], &efi::kDriveBusProtocolGuid, reinterpret_cast<void**>(&bus))) ||
        !bus || !bus->ExecuteAta)
      continue;
    uint32_t seen = 0;
    for (efi::DriveBusLink* link = bus->drives; link && seen < kMaxDrivesPerBus; link = link->next, seen++) {
      auto* drive = reinterpret_cast<efi::DriveBusDrive*>(link);
      if (!KeepsSettings(*drive)) continue;
      efi::AtaCommandBlock command{};
      command.features = efi::kAtaDisableSataFeature;
      command.sector_count = efi::kSataSettingsPreservation;
      command.command = efi::kAtaSetFeatures;
      // The reset comes whatever the drive answers.
      efi::Ignore(bus->ExecuteAta(bus, drive, &command));
    }
  }
  efi::Ignore(boot.FreePool(handles));
  return uint32_t(count);
}

uint64_t DisableSataSettingsPreservationHook(void*, uint64_t) { return DisableSataSettingsPreservation(); }

}  // namespace engine
