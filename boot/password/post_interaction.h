// The small members of the power-on password and boot paths: the POST interaction interface (hook 5), the
// board's gate on the power-on password (hook 2) and the clearing of "LastBoot" after a legacy boot (hook
// 10).
#pragma once
#include <cstdint>

#include "platform/uefi/post_interaction.h"

namespace boot {

efi::PostInteractionProtocol* PostInteractionTable();
uint64_t InstallPostInteractionHook(void* object, uint64_t value);
// Asks the power-on password unless the board's boot-state record says this boot needs none.
uint64_t CheckUserPasswordHook(void* object, uint64_t value);
uint64_t ClearLastBootHook(void* object, uint64_t value);
void ResetPostInteraction();

}  // namespace boot
