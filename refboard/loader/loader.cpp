// The reference board's boot application: publishes the board's and the setup driver's firmware volumes,
// connects every controller, and then plays the platform's boot manager. It never returns: the platform
// would go on to its own menu.
#include "platform/system.h"
#include "platform/uefi/file.h"
#include "platform/uefi/firmware_volume.h"
#include "platform/uefi/loaded_image.h"

namespace {

using platform::Boot;
using platform::DebugConsoleWrite;

// Reads a whole file of the boot volume into boot-services pages (a volume must be 8-byte aligned).
void* ReadFile(efi::FileProtocol* root, const char16_t* name, uint64_t& size) {
  efi::FileProtocol* file;
  if (efi::IsError(root->Open(root, &file, name, efi::file_mode::kRead, 0))) return nullptr;
  efi::Ignore(file->SetPosition(file, ~0ull));
  efi::Ignore(file->GetPosition(file, &size));
  efi::Ignore(file->SetPosition(file, 0));
  efi::PhysicalAddress address;
  bool ok = !efi::IsError(Boot().AllocatePages(efi::AllocateType::AnyPages, efi::MemoryType::BootServicesData,
                                               size / 4096 + 1, &address)) &&
            !efi::IsError(file->Read(file, &size, reinterpret_cast<void*>(address)));
  efi::Ignore(file->Close(file));
  return ok ? reinterpret_cast<void*>(address) : nullptr;
}

efi::DxeServices* FindDxeServices() {
  efi::SystemTable* st = platform::Sys().table;
  for (uint64_t i = 0; i < st->number_of_table_entries; i++)
    if (st->configuration_table[i].vendor_guid == efi::kDxeServicesTableGuid)
      return static_cast<efi::DxeServices*>(st->configuration_table[i].vendor_table);
  return nullptr;
}

void PublishVolume(efi::DxeServices* dxe, efi::FileProtocol* root, const char16_t* name) {
  uint64_t size = 0;
  void* volume = ReadFile(root, name, size);
  efi::Handle handle = nullptr;
  if (!volume || efi::IsError(dxe->ProcessFirmwareVolume(volume, size, &handle)))
    DebugConsoleWrite("loader: a volume could not be published\n");
}

}  // namespace

namespace platform {
efi::Status ImageMain(efi::Handle image, efi::SystemTable* table) {
  DebugConsoleWrite("loader: start\n");
  efi::Ignore(Boot().SetWatchdogTimer(0, 0, 0, nullptr));
  efi::LoadedImage* self = nullptr;
  efi::SimpleFileSystem* fs = nullptr;
  efi::FileProtocol* root = nullptr;
  efi::DxeServices* dxe = FindDxeServices();
  if (efi::IsError(Boot().HandleProtocol(image, &efi::kLoadedImageProtocolGuid, reinterpret_cast<void**>(&self))) ||
      efi::IsError(Boot().HandleProtocol(self->device_handle, &efi::kSimpleFileSystemProtocolGuid,
                                         reinterpret_cast<void**>(&fs))) ||
      efi::IsError(fs->OpenVolume(fs, &root)) || !dxe) {
    DebugConsoleWrite("loader: no boot volume\n");
    return EFI_NOT_FOUND;
  }
  PublishVolume(dxe, root, u"\\BOARD.FV");
  PublishVolume(dxe, root, u"\\SETUP.FV");
  efi::Ignore(dxe->Dispatch());
  DebugConsoleWrite("loader: dispatched\n");
  table->runtime_services->ResetSystem(efi::ResetType::Shutdown, EFI_SUCCESS, 0, nullptr);
  return EFI_SUCCESS;
}
}  // namespace platform
