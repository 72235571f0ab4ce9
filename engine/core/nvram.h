// NVRAM reads that allocate.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"

namespace engine {

// A new zeroed buffer of size + 1 bytes holding the variable, or null (missing, unreadable, out of memory);
// `size` receives the variable's size and `attributes`, when given, what storage reports.
void* GetVariableBuffer(const efi::Char16* name, const efi::Guid& guid, uint32_t* attributes, size_t* size);
// Reads into the caller's pool buffer, replacing it with a larger one when the variable does not fit.
efi::Status ReadVariableGrow(const efi::Char16* name, const efi::Guid& guid, uint32_t* attributes,
                             size_t* size, void** buffer);

}  // namespace engine
