#include "engine/browser/form_browser.h"

#include "engine/core/pool.h"
#include "platform/system.h"

namespace engine {
namespace {

// Not yet served: the graphical front end and the browser's callback service come with their own
// subsystems. Until then a caller is told plainly that the operation is not there.
efi::Status SendForm(const efi::FormBrowser2*, efi::HiiHandle*, uint64_t, const efi::Guid*, efi::FormId,
                     const efi::ScreenDescriptor*, uint64_t*) {
  return EFI_UNSUPPORTED;
}
efi::Status BrowserCallback(const efi::FormBrowser2*, uint64_t*, efi::Char16*, bool, const efi::Guid*,
                            const efi::Char16*) {
  return EFI_UNSUPPORTED;
}

efi::FormBrowser2 browser{efi::kPublished<&SendForm>, efi::kPublished<&BrowserCallback>};

}  // namespace

efi::FormBrowser2* OwnFormBrowser() { return &browser; }

efi::Status RemoveOlderFormBrowser(RemovedFormBrowser* removed) {
  efi::Handle* handles = nullptr;
  uint64_t count = 0;
  EFI_TRY(platform::Boot().LocateHandleBuffer(efi::LocateSearch::ByProtocol, &efi::kFormBrowser2ProtocolGuid,
                                              nullptr, &count, &handles));
  efi::Status status = EFI_NOT_FOUND;
  if (count) {
    void* instance = nullptr;
    status = platform::Boot().HandleProtocol(handles[0], &efi::kFormBrowser2ProtocolGuid, &instance);
    if (!efi::IsError(status))
      status =
          platform::Boot().UninstallProtocolInterface(handles[0], &efi::kFormBrowser2ProtocolGuid, instance);
    if (!efi::IsError(status) && removed) *removed = {handles[0], instance};
  }
  FreePool(handles);
  return status;
}

}  // namespace engine
