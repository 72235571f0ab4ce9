#include "platform/variable_write.h"

#include "platform/system.h"

namespace platform {

efi::Status WriteVariableAs(const efi::Char16* name, const efi::Guid& guid, uint32_t attributes,
                            uint64_t size, const void* data) {
  efi::RuntimeServices& rt = Runtime();
  efi::Status status = rt.SetVariable(name, &guid, attributes, size, data);
  if (!efi::IsError(status) || !size) return status;
  // What storage holds, and under which attributes; a variable without bytes reports them only when given
  // a buffer.
  uint32_t held = 0;
  uint8_t none = 0;
  uint64_t held_size = sizeof none;
  void* old = nullptr;
  efi::Status probe = rt.GetVariable(name, &guid, &held, &held_size, &none);
  if (probe == EFI_BUFFER_TOO_SMALL) {
    if (efi::IsError(Boot().AllocatePool(efi::MemoryType::BootServicesData, size_t(held_size), &old)))
      return status;
    probe = rt.GetVariable(name, &guid, &held, &held_size, old);
  }
  if (!efi::IsError(probe) && held != attributes &&
      !efi::IsError(rt.SetVariable(name, &guid, held, 0, nullptr))) {
    status = rt.SetVariable(name, &guid, attributes, size, data);
    if (efi::IsError(status) && held_size)
      efi::Ignore(rt.SetVariable(name, &guid, held, held_size, old ? old : &none));
  }
  if (old) efi::Ignore(Boot().FreePool(old));
  return status;
}

}  // namespace platform
