// This system's Form Browser 2 protocol. Any driver can show its forms through it.
#pragma once
#include "platform/uefi/form_browser.h"

namespace engine {

// The published instance.
efi::FormBrowser2* OwnFormBrowser();
// The first handle that carries a Form Browser 2 loses it; `removed` (when given) learns which, so that a
// failed start can put it back.
struct RemovedFormBrowser {
  efi::Handle handle = nullptr;
  void* instance = nullptr;
};
efi::Status RemoveOlderFormBrowser(RemovedFormBrowser* removed = nullptr);

}  // namespace engine
