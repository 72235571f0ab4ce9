#include "textui/post_dialogs.h"

#include <algorithm>
#include <cstring>

#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/hii/strings.h"
#include "platform/system.h"
#include "platform/uefi/simple_text.h"
#include "textui/dialog_environment.h"
#include "textui/message_dialog.h"

namespace textui {
namespace {

// Creates and initializes a message box on texts. On failure nothing is left.
efi::Status OpenMessageBox(const efi::Char16* title, const efi::Char16* text, uint32_t style,
                           MessageDialog** out) {
  MessageDialog* dialog = nullptr;
  EFI_TRY(CreateObject(MessageDialogTable(), &dialog));
  dialog->style = style;
  static const MessageRecord kTextsOnly{};  // the texts are given; the record names no strings
  ControlRecord record = MakeDialogRecord(&kTextsOnly);
  efi::Status s = MessageDialogSetTexts(dialog, title, text);
  if (!efi::IsError(s)) s = Obj(dialog)->table->Initialize(Obj(dialog), &record);
  if (efi::IsError(s)) {
    DestroyObject(&dialog);
    return s;
  }
  *out = dialog;
  return EFI_SUCCESS;
}

bool KeyMatches(const DialogKeyEntry& entry, const efi::KeyCodeRecord& key) {
  return entry.scan_code == key.key.scan_code && entry.character == key.key.unicode_char &&
         MatchShiftState(key.shift_state, entry.shift_state);
}

}  // namespace

efi::Status OpenTextMessageBox(const efi::Char16* title, const efi::Char16* text, uint32_t style,
                               MessageDialog** out) {
  return OpenMessageBox(title, text, style, out);
}

efi::Status ShowMessageBox(const efi::Char16* title, const efi::Char16* text, uint8_t type, uint8_t* choice) {
  if (choice) *choice = kNoChoice;
  if ((type & kMessageButtonMask) == kMessageCustomButtons)
    return EFI_INVALID_PARAMETER;  // no button ids here
  MessageDialog* dialog = nullptr;
  InputSource* source = nullptr;
  EFI_TRY(CreateInputSource(&source));
  efi::Status s = OpenMessageBox(title, text, 0, &dialog);
  if (!efi::IsError(s)) {
    efi::Ignore(MessageDialogSetType(dialog, type));
    uint8_t chosen = WaitMessageDialog(dialog, source);
    if (choice) *choice = chosen;
  }
  DestroyObject(&dialog);
  DestroyInputSource(&source);
  return s;
}

efi::Status ShowTimedMessageBox(const efi::Char16* title, const efi::Char16* text, uint32_t seconds) {
  MessageDialog* dialog = nullptr;
  InputSource* source = nullptr;
  EFI_TRY(CreateInputSource(&source));
  efi::Status s = OpenMessageBox(title, text, 0, &dialog);
  if (!efi::IsError(s)) {
    efi::Ignore(MessageDialogSetType(dialog, kMessageOk));
    dialog->seconds_left = seconds;
    (void)WaitMessageDialog(dialog, source);
  }
  DestroyObject(&dialog);
  DestroyInputSource(&source);
  return s;
}

efi::Status ShowMessageBoxEx(const efi::Char16* title, const efi::Char16* text, const efi::Char16* legend,
                             uint32_t style, uint8_t type, const uint16_t* button_ids, uint16_t button_count,
                             const DialogKeyEntry* keys, size_t key_count, uint8_t* choice,
                             DialogKeyEntry* key) {
  if (!platform::Sys().table || !platform::Sys().table->con_in) return EFI_NOT_READY;
  if (!title || !text || (button_count && !button_ids) || (key_count && !keys)) return EFI_INVALID_PARAMETER;
  if ((type & kMessageButtonMask) == kMessageCustomButtons) {
    if (!button_ids || button_count == 0) return EFI_INVALID_PARAMETER;
    if (button_count > kMaxCustomButtons) return EFI_UNSUPPORTED;
  }
  InputSource* source = nullptr;
  EFI_TRY(CreateInputSource(&source));
  MessageDialog* dialog = nullptr;
  efi::Status s = CreateObject(MessageDialogTable(), &dialog);
  if (!efi::IsError(s)) {
    dialog->style = style & ~kClearScreenStyle;
    if (legend && !(dialog->legend_text = engine::DuplicateString(legend))) s = EFI_OUT_OF_RESOURCES;
    if (!efi::IsError(s) && button_count) {
      dialog->button_ids = static_cast<uint16_t*>(engine::PoolAlloc(button_count * sizeof(uint16_t)));
      if (dialog->button_ids) {
        std::memcpy(dialog->button_ids, button_ids, button_count * sizeof(uint16_t));
        dialog->button_count = button_count;
      } else {
        s = EFI_OUT_OF_RESOURCES;
      }
    }
    static const MessageRecord kTextsOnly{};
    ControlRecord record = MakeDialogRecord(&kTextsOnly);
    if (!efi::IsError(s)) s = MessageDialogSetTexts(dialog, title, text);
    if (!efi::IsError(s)) s = Obj(dialog)->table->Initialize(Obj(dialog), &record);
  }
  if (!efi::IsError(s)) {
    efi::Ignore(MessageDialogSetType(dialog, type));
    uint8_t chosen = kNoChoice;
    ChoiceCookie cookie;
    UiObject* o = Obj(dialog);
    efi::Ignore(o->table->SetNotify(o, &chosen, StoreDialogChoice, &cookie));
    if (style & kClearScreenStyle) ClearTextScreen(kPlainAttribute);
    bool ended = false;
    while (chosen == kNoChoice && !ended) {
      if (source->action.kind != ActionKind::None) efi::Ignore(source->table->ClearAction(source));
      efi::Ignore(o->table->Draw(o));
      if (efi::IsError(source->table->GetAction(source))) continue;
      efi::Ignore(o->table->OnAction(o, source));
      FlushTextScreen();
      if (source->action.kind != ActionKind::Key) continue;
      const efi::KeyCodeRecord& pressed = source->action.key;
      if (key_count) {
        for (size_t i = 0; i < key_count && !ended; i++) {
          if (!KeyMatches(keys[i], pressed)) continue;
          if (key) *key = {pressed.key.scan_code, pressed.key.unicode_char, pressed.shift_state};
          ended = true;
        }
      } else if (type == kMessageNoButtons) {
        ended = true;
      }
    }
    if (chosen != kNoChoice && choice) *choice = chosen;
  }
  DestroyObject(&dialog);
  DestroyInputSource(&source);
  return s;
}

efi::Status ShowProgressBox(uint8_t state, const efi::Char16* title, const efi::Char16* text,
                            const efi::Char16* legend, uint64_t percentage, void** box, DialogKeyEntry* key) {
  switch (state) {
    case kProgressOpen: {
      if (!box) return EFI_INVALID_PARAMETER;
      MessageDialog* dialog = nullptr;
      EFI_TRY(OpenMessageBox(title, text, 0, &dialog));
      // The legend is the caller's: the box keeps a copy.
      if (legend && !(dialog->legend_text = engine::DuplicateString(legend))) {
        DestroyObject(&dialog);
        return EFI_OUT_OF_RESOURCES;
      }
      dialog->progress = 0;
      efi::Ignore(MessageDialogSetType(dialog, kMessageProgress));
      efi::Ignore(Obj(dialog)->table->Draw(Obj(dialog)));
      FlushTextScreen();
      *box = dialog;
      return EFI_SUCCESS;
    }
    case kProgressUpdate: {
      // An update needs the handle of a box that is open.
      if (!box || !*box) return EFI_INVALID_PARAMETER;
      auto* dialog = static_cast<MessageDialog*>(*box);
      dialog->progress = percentage;
      if (text) EFI_TRY(MessageDialogReplaceText(dialog, text));
      efi::Ignore(Obj(dialog)->table->Draw(Obj(dialog)));
      FlushTextScreen();
      InputSource* source = nullptr;
      EFI_TRY(CreateInputSource(&source));
      if (!efi::IsError(source->table->GetAction(source)) && source->action.kind == ActionKind::Key && key) {
        const efi::KeyCodeRecord& pressed = source->action.key;
        *key = {pressed.key.scan_code, pressed.key.unicode_char, pressed.shift_state};
      }
      DestroyInputSource(&source);
      return EFI_SUCCESS;
    }
    case kProgressClose:
      if (box && *box) {
        auto* dialog = static_cast<MessageDialog*>(*box);
        DestroyObject(&dialog);
        *box = nullptr;
      }
      return EFI_SUCCESS;
    default:
      return EFI_SUCCESS;
  }
}

}  // namespace textui
