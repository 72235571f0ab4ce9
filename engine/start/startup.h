// The driver's start-up: own strings, HII protocols, the setup data, the published interfaces.
#pragma once
#include <cstdint>

#include "platform/uefi/base.h"
#include "platform/uefi/system_table.h"

namespace engine {

inline constexpr efi::Guid kPostInterfaceGuid = efi::MakeGuid("8A91B1E1-56C7-4ADC-ABEB-1C2CA1729EFF");
inline constexpr efi::Guid kBgrtStatusInterfaceGuid = efi::MakeGuid("73905351-EB4D-4637-A83B-D1BF6C1C48EB");
// The strings that the title record names in the program's own package.
inline constexpr uint16_t kTitleStringId = 3;
inline constexpr uint16_t kVersionStringId = 4;

// Returns EFI_SUCCESS or the first fatal error; a failed start leaves nothing installed.
efi::Status SetupCoreEntry(efi::Handle image, efi::SystemTable* table);
// Releases what a setup session or a failed start leaves behind; returns the status it was given.
efi::Status SetupCoreRelease(efi::Status status);

// The power-on progress state shared with the boot flow.
namespace post_status {
inline constexpr uint8_t kStart = 0, kSetupRequested = 6;
}
uint8_t PostStatus();
void SetPostStatus(uint8_t status);

// Boot-flow table callbacks.
namespace password_installed {
inline constexpr uint8_t kUser = 0x01, kAdministrator = 0x02;
}
inline constexpr uint8_t kAccessLevelUser = 1;
efi::Status RequestSetupKey();
// A message dialog that a boot-flow row leaves on the screen until its one-shot timer fires. The dialog
// belongs to the text dialogs, which sit above the engine, so it is closed through `close`.
struct ModalState {
  void* dialog = nullptr;
  void (*close)(void* dialog) = nullptr;
  efi::Event timer = nullptr;
};
// Timer notification (context: the ModalState): closes the dialog when it is still open, then the timer.
void EFIAPI ExpireModalState(efi::Event event, void* context);
// Opens setup at the first page of the formset class and subclass with that form id; nothing without one.
void SetSetupStartPage(uint16_t class_id, uint16_t subclass, uint16_t form_id);

}  // namespace engine
