// The information box: a message box without buttons that stays on the screen until its own timer removes it.
#include <cstring>

#include "engine/core/pool.h"
#include "platform/system.h"
#include "textui/message_dialog.h"
#include "textui/post_dialogs.h"

namespace textui {

efi::Status OpenTextMessageBox(const efi::Char16* title, const efi::Char16* text, uint32_t style,
                               MessageDialog** out);

namespace {

inline constexpr uint64_t k100nsPerSecond = 10'000'000;
inline constexpr size_t kMaxTimedBoxes = 8;

// Each timed box remembers its own timer, so that one call's timer never removes another call's box.
struct TimedBox {
  MessageDialog* dialog;
  efi::Event event;
};
TimedBox timed[kMaxTimedBoxes];
MessageDialog* lasting = nullptr;  // the box shown without a time-out

void EFIAPI RemoveBox(efi::Event event, void* context) {
  auto* slot = static_cast<TimedBox*>(context);
  if (slot->event != event) return;
  DestroyObject(&slot->dialog);
  slot->event = nullptr;
  efi::Ignore(platform::Boot().CloseEvent(event));
}

}  // namespace

void CloseInfoBoxes() {
  DestroyObject(&lasting);
  for (TimedBox& slot : timed) {
    if (!slot.event) continue;
    efi::Ignore(platform::Boot().CloseEvent(slot.event));
    slot.event = nullptr;
    DestroyObject(&slot.dialog);
  }
}

efi::Status ShowInfoBox(const efi::Char16* title, const efi::Char16* text, uint32_t seconds,
                        efi::Event* event) {
  if (event) *event = nullptr;
  TimedBox* slot = nullptr;
  if (seconds) {
    for (TimedBox& s : timed)
      if (!s.event && !s.dialog) slot = &s;
    if (!slot) return EFI_OUT_OF_RESOURCES;
  }
  MessageDialog* dialog = nullptr;
  EFI_TRY(OpenTextMessageBox(title, text, 0, &dialog));
  efi::Ignore(MessageDialogSetType(dialog, kMessageNoButtons));
  efi::Ignore(Obj(dialog)->table->Draw(Obj(dialog)));
  if (!seconds) {
    DestroyObject(&lasting);  // the earlier box gives way to the new one
    lasting = dialog;
    return EFI_SUCCESS;
  }
  efi::BootServices& boot = platform::Boot();
  slot->dialog = dialog;
  efi::Status s = boot.CreateEvent(efi::event_type::kTimer | efi::event_type::kNotifySignal,
                                   efi::kTplCallback, RemoveBox, slot, &slot->event);
  if (!efi::IsError(s)) {
    s = boot.SetTimer(slot->event, efi::TimerDelay::Relative, uint64_t(seconds) * k100nsPerSecond);
    if (efi::IsError(s)) {
      efi::Ignore(boot.CloseEvent(slot->event));
      slot->event = nullptr;
    }
  }
  if (efi::IsError(s)) {
    DestroyObject(&slot->dialog);
    return s;
  }
  if (event) *event = slot->event;
  return EFI_SUCCESS;
}

}  // namespace textui
