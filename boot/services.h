// What the boot flow needs of the layers above it. The driver wires them; a member left null is a service
// this image does not carry.
#pragma once
#include "platform/uefi/base.h"

namespace boot {

struct BootFlowServices {
  // Runs one graphical setup session; EFI_UNSUPPORTED when setup cannot be entered (the flow then boots).
  efi::Status (*run_setup)() = nullptr;
  // The once-per-boot work of the first setup entry (or boot menu): the hard-disk option labels and the
  // board's entry check.
  void (*process_setup_entry)() = nullptr;
};

void BindBootFlowServices(const BootFlowServices& services);
const BootFlowServices& FlowServices();

}  // namespace boot
