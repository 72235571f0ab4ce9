// The board setup interface of a setup session: hook 38 installs it (once; later sessions find it there)
// and announces it. Its operations work on the session's variable cache and refuse when there is none.
#pragma once
#include <cstdint>

#include "platform/uefi/board_setup.h"

namespace boot {

// What the front end serves of the interface; a null member is a service this image does not carry.
struct BoardSetupServices {
  uint64_t (*edit_source_flags)() = nullptr;
  uint64_t (*show_edit_box)(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t) = nullptr;
  efi::Status (*show_profile_screen)(void* callback) = nullptr;
};
void BindBoardSetupServices(const BoardSetupServices& services);

efi::BoardSetupInterface* BoardSetupTable();
uint64_t InstallBoardSetupInterfaceHook(void* object, uint64_t value);

// The cached value of the setup variable of this name and GUID (the live buffer, not a copy).
efi::Status FindVariableByName(const efi::Char16* name, const efi::Guid* guid, void** data, uint64_t* size);

}  // namespace boot
