#include "boot/post/flow_message.h"

#include "boot/post/power_on_screen.h"
#include "engine/core/firmware.h"
#include "engine/start/startup.h"
#include "engine/text/screen.h"
#include "platform/system.h"
#include "platform/uefi/console_control.h"
#include "textui/message_dialog.h"

namespace boot {
namespace {

constexpr uint64_t k100nsPerSecond = 10'000'000;
constexpr uint8_t kPlainTextAttribute = 0x07;  // light gray on black

engine::ModalState g_message;

void CloseDialog(void* dialog) {
  auto* box = static_cast<textui::MessageDialog*>(dialog);
  textui::DestroyObject(&box);
}

}  // namespace

efi::Status ShowBootFlowMessage(uint16_t string_id, uint16_t seconds) {
  CloseBootFlowMessage();  // an earlier box gives way, and its timer with it
  SetScreenMode(efi::ScreenMode::kText);
  engine::SelectTextMode();
  if (efi::SimpleTextOutput* out = platform::Sys().table->con_out) {
    efi::Ignore(out->SetAttribute(out, kPlainTextAttribute));
    efi::Ignore(out->ClearScreen(out));
  }
  engine::ClearTextScreen();

  textui::MessageDialog* box = nullptr;
  EFI_TRY(textui::CreateObject(textui::MessageDialogTable(), &box));
  textui::MessageRecord record{0, sizeof(textui::MessageRecord), 0, 0, textui::kOwnPackageHandle, string_id};
  textui::ControlRecord r = textui::MakeDialogRecord(&record);
  textui::UiObject* o = textui::Obj(box);
  efi::Status status = o->table->Initialize(o, &r);
  if (!efi::IsError(status)) status = textui::MessageDialogSetType(box, textui::kMessageNoButtons);
  if (efi::IsError(status)) {
    textui::DestroyObject(&box);
    return status;
  }
  efi::Ignore(o->table->Draw(o));
  engine::FlushTextScreen();
  g_message.dialog = box;
  g_message.close = CloseDialog;
  if (!seconds) return EFI_SUCCESS;
  status = engine::StartTimerEvent(&g_message.timer, engine::ExpireModalState, &g_message,
                                   efi::TimerDelay::Relative, uint64_t(seconds) * k100nsPerSecond,
                                   efi::kTplCallback);
  if (efi::IsError(status)) CloseBootFlowMessage();
  return status;
}

bool BootFlowMessageOpen() { return g_message.dialog != nullptr; }

void CloseBootFlowMessage() {
  engine::CloseTimerEvent(&g_message.timer);
  if (g_message.dialog) CloseDialog(g_message.dialog);
  g_message.dialog = nullptr;
}

}  // namespace boot
