// USB short-form boot paths (a USB class or USB WWID node first): the file system of the matching USB
// device that holds the removable-media file.
#pragma once
#include <cstddef>

#include "platform/uefi/device_path.h"

namespace boot {

// The controller handle whose file system loads "\EFI\BOOT\BOOTX64.EFI" for the device that the path's
// first node names (vendor, product and class bytes, 0xFFFF and 0xFF matching anything; or vendor, product
// and serial number); null for another path or when no device matches.
efi::Handle FindUsbBootHandle(const efi::DevicePath* path, size_t path_size);

}  // namespace boot
