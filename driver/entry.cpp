// The driver's image entry: wires the subsystems and hands the system table to the setup core.
#include "driver/wiring.h"
#include "engine/start/startup.h"
#include "platform/system.h"

namespace platform {
efi::Status ImageMain(efi::Handle image, efi::SystemTable* table) {
  driver::WireSubsystems();
  return engine::SetupCoreEntry(image, table);
}
}  // namespace platform
