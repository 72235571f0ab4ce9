// The size of the disk behind a boot device, as the boot option's and the legacy device's names show it.
#pragma once
#include <cstddef>

#include "platform/uefi/device_path.h"

namespace boot {

// " (<n>MB) " of the disk (a partition counts as its whole disk) nearest to the path; null when its media is
// not present or its block size is unknown. A new pool string that the caller frees.
efi::Char16* GetDiskSizeText(const efi::DevicePath* path);
// The size text of a path that leads through an ATAPI, USB, SATA or NVMe node (or the platform's legacy
// drive node); null for any other path.
efi::Char16* FindDiskSizeText(const efi::DevicePath* path, size_t path_size);
// `name` with its trailing blanks cut and `text` appended, as a new pool string; null without memory.
efi::Char16* AppendSizeText(const efi::Char16* name, const efi::Char16* text);

}  // namespace boot
