#include "update/screens/dialog_services.h"

#include "frontend/screens/dialogs.h"
#include "platform/system.h"
#include "platform/uefi/post_interface.h"

namespace update {
namespace {

// The download's progress goes through the post interface's progress operation, which the graphical
// session serves with its progress box: (state, title, message, legend, percent, box, key); no legend.
efi::Status PostProgressBox(uint8_t state, const char16_t* title, const char16_t* message, uint64_t percent,
                            void** box) {
  void* found = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&efi::kPostInterfaceGuid, nullptr, &found)) || !found)
    return EFI_NOT_FOUND;
  auto* post = static_cast<efi::PostInterface*>(found);
  static uint64_t key = 0;
  // The box only paints: it is called from inside the download, where a key or a timer served (Exit resets
  // in recovery mode, Enter on the page's list reads another image) would cut into the transfer.
  frontend::ProgressDrawing before = frontend::SetProgressDrawing(frontend::ProgressDrawing::PaintOnly);
  constexpr uint64_t kNoLegend = 0;
  efi::Status status = post->PostProgressBox(
      state, reinterpret_cast<uint64_t>(title), reinterpret_cast<uint64_t>(message), kNoLegend, percent,
      reinterpret_cast<uint64_t>(box), reinterpret_cast<uint64_t>(&key), 0);
  frontend::SetProgressDrawing(before);
  return status;
}

}  // namespace

const UpdateDialogServices& FrontEndDialogs() {
  static constexpr UpdateDialogServices services{&frontend::GuiMessageBoxTexts, &PostProgressBox};
  return services;
}

}  // namespace update
