// What the start-up needs of the layers above the engine (the boot flow publishes the post interface and
// the BGRT-status interface and watches the consoles). The driver wires them; a member left null is a
// service this image does not carry.
#pragma once
#include <cstdint>

#include "platform/uefi/base.h"

namespace engine {

struct StartupServices {
  void* post_interface = nullptr;         // the 18-operation table, installed on the protocol handle
  void* bgrt_status_interface = nullptr;  // installed after Form Browser 2
  efi::Status (*register_console_notifies)() = nullptr;
  void (*cancel_console_notifies)() = nullptr;
  // Undoes what the driver-entry hook's members set up (a failed start unloads the image).
  void (*undo_driver_entry)() = nullptr;
  // Boot-flow state that the boot-flow table's callbacks consult.
  uint8_t (*password_installed_flags)() = nullptr;
  uint8_t (*access_level)() = nullptr;
  void (*request_setup)() = nullptr;
};

void BindStartupServices(const StartupServices& services);
const StartupServices& Services();

}  // namespace engine
