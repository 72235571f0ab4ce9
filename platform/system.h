// The system table that the driver was started with, and the services taken from it.
#pragma once
#include "platform/uefi/system_table.h"

namespace platform {

struct System {
  efi::Handle image = nullptr;
  efi::SystemTable* table = nullptr;
  efi::BootServices* boot = nullptr;
  efi::RuntimeServices* runtime = nullptr;
};

// The one instance: filled by the image entry (or a host test) before anything else runs.
System& Sys();
inline efi::BootServices& Boot() { return *Sys().boot; }
inline efi::RuntimeServices& Runtime() { return *Sys().runtime; }
void BindSystem(efi::Handle image, efi::SystemTable* table);

// The first instance of a protocol in the handle database, typed; null when there is none.
template <class T>
T* LocateProtocol(const efi::Guid& guid) {
  void* interface = nullptr;
  if (efi::IsError(Boot().LocateProtocol(&guid, nullptr, &interface))) return nullptr;
  return static_cast<T*>(interface);
}

// Each image supplies this; the runtime calls it after relocation and static construction.
efi::Status ImageMain(efi::Handle image, efi::SystemTable* table);

// Writes a line to the machine's debug console (firmware: port 0xE9; host: standard error).
void DebugConsoleWrite(const char* text);

}  // namespace platform
