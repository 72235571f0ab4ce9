#include "textui/controls/text_entry.h"

#include <cstring>

#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "platform/system.h"
#include "textui/edit_popup.h"
#include "textui/message_dialog.h"

namespace textui {
namespace {

constexpr uint8_t kNoAnswer = 255, kEntered = 0, kCancelled = 1;

struct Answer {
  uint8_t choice = kNoAnswer;
};

void Finished(void* context, UiObject*, void* cookie) {
  static_cast<Answer*>(context)->choice = cookie ? kEntered : kCancelled;
}

void ShowCursor(const EditPopup& popup) {
  efi::SimpleTextOutput* out = platform::Sys().table->con_out;
  if (!out) return;
  EditCursor at = LastEditCursor();
  efi::Ignore(out->SetAttribute(out, Attribute(popup.popup.control)));
  efi::Ignore(out->SetCursorPosition(out, at.column, at.row));
  efi::Ignore(out->EnableCursor(out, true));
}

}  // namespace

void WipeTypedText(efi::Char16** text) {
  if (!text || !*text) return;
  std::memset(*text, 0, (engine::StrLen(*text) + 1) * sizeof(efi::Char16));
  efi::Ignore(engine::FreePoolAndClear(text));
}

efi::Status AskText(uint64_t package, uint16_t prompt, uint16_t maximum, bool secret,
                    const efi::Char16* initial, efi::Char16** typed) {
  if (!typed) return EFI_INVALID_PARAMETER;
  *typed = nullptr;
  // The popup reads its title and length from a STRING-shaped record: this one lives for the call.
  StringRecord question{kStringOpcode, sizeof(StringRecord), prompt, 0, 0, 0, 0, 0, 0, 0, uint8_t(maximum)};
  ControlRecord record = MakeDialogRecord(&question, package);
  EditPopup* popup = nullptr;
  InputSource* source = nullptr;
  efi::Status s = CreateObject(EditPopupTable(), &popup);
  if (!efi::IsError(s)) s = CreateInputSource(&source);
  if (!efi::IsError(s)) s = EditPopupSetSecret(popup, secret ? 1 : 0);
  if (!efi::IsError(s)) s = EditPopupSetText(popup, initial);
  UiObject* o = popup ? Obj(popup) : nullptr;
  if (!efi::IsError(s) && !o) s = EFI_OUT_OF_RESOURCES;
  if (!efi::IsError(s)) s = o->table->Initialize(o, &record);
  Answer answer;
  ValueChangeCookie cookie;
  if (!efi::IsError(s)) s = o->table->SetNotify(o, &answer, Finished, &cookie.header);
  efi::SimpleTextOutput* out = platform::Sys().table->con_out;
  bool cursor_was_shown = out && out->mode && out->mode->cursor_visible;
  while (!efi::IsError(s) && answer.choice == kNoAnswer) {
    if (source->action.kind != ActionKind::None) efi::Ignore(source->table->ClearAction(source));
    efi::Ignore(o->table->Draw(o));
    FlushTextScreen();
    ShowCursor(*popup);
    if (!efi::IsError(source->table->GetAction(source))) efi::Ignore(o->table->OnAction(o, source));
  }
  if (out) efi::Ignore(out->EnableCursor(out, cursor_was_shown));
  if (!efi::IsError(s) && answer.choice == kEntered) {
    *typed = engine::DuplicateString(popup->text);
    if (!*typed) s = EFI_OUT_OF_RESOURCES;
  } else if (!efi::IsError(s)) {
    s = EFI_ABORTED;
  }
  DestroyObject(&popup);
  DestroyInputSource(&source);
  return s;
}

}  // namespace textui
