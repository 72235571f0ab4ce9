// Device path helpers and their display text.
#pragma once
#include <cstddef>

#include "platform/uefi/base.h"
#include "platform/uefi/device_path.h"

namespace engine {

// Bytes up to and including the end-of-path node; 0 for null. A node of type 0 or length below a header
// ends the walk (its own size is then counted without an end node).
size_t DevicePathByteSize(const efi::DevicePath* path);
efi::DevicePath* DevicePathClone(const efi::DevicePath* path);
// The path without its end node, the node, an end node.
efi::DevicePath* DevicePathAppendNode(const efi::DevicePath* path, const efi::DevicePath* node);
// The display text of a path (a new pool text of any length), e.g. "PCI(1F|2)\SCSI(0,0)\HD(Part1,Sig...)".
efi::Char16* DevicePathText(const efi::DevicePath* path);

}  // namespace engine
