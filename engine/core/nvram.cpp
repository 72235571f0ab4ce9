#include "engine/core/nvram.h"

#include "engine/core/pool.h"
#include "platform/system.h"

namespace engine {

void* GetVariableBuffer(const efi::Char16* name, const efi::Guid& guid, uint32_t* attributes, size_t* size) {
  if (size) *size = 0;
  if (!name || !platform::Sys().runtime) return nullptr;
  uint64_t needed = 0;
  uint32_t attr = 0;
  if (platform::Runtime().GetVariable(name, &guid, &attr, &needed, nullptr) != EFI_BUFFER_TOO_SMALL)
    return nullptr;
  void* buffer = PoolAllocZero(needed + 1);
  if (!buffer) return nullptr;
  uint64_t got = needed;
  if (efi::IsError(platform::Runtime().GetVariable(name, &guid, &attr, &got, buffer))) {
    FreePool(buffer);
    return nullptr;
  }
  if (size) *size = size_t(got);
  if (attributes) *attributes = attr;
  return buffer;
}

efi::Status ReadVariableGrow(const efi::Char16* name, const efi::Guid& guid, uint32_t* attributes,
                             size_t* size, void** buffer) {
  if (!name || !size || !buffer) return EFI_INVALID_PARAMETER;
  if (!*buffer) *size = 0;
  uint64_t got = *size;
  efi::Status status = platform::Runtime().GetVariable(name, &guid, attributes, &got, *buffer);
  if (status == EFI_BUFFER_TOO_SMALL) {
    efi::Ignore(FreePoolAndClear(buffer));
    *buffer = PoolAlloc(got);
    if (!*buffer) {
      *size = 0;
      return EFI_OUT_OF_RESOURCES;
    }
    status = platform::Runtime().GetVariable(name, &guid, attributes, &got, *buffer);
  }
  *size = size_t(got);
  return status;
}

}  // namespace engine
