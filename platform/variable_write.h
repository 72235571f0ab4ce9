// Writing a variable with the attributes its owner gives it.
#pragma once
#include <cstdint>

#include "platform/uefi/base.h"

namespace platform {

// SetVariable with the owner's `attributes`. Storage refuses a write whose attributes differ from those of
// the variable it holds, so one left under other attributes (an operating system may write it so) would
// refuse every later write: it is deleted and created again with the owner's attributes and `data`. When
// that creation fails, the old value is put back and the failure returned.
efi::Status WriteVariableAs(const efi::Char16* name, const efi::Guid& guid, uint32_t attributes,
                            uint64_t size, const void* data);

}  // namespace platform
