#include "textui/controls/password_control.h"

#include <cstring>

#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/forms/forms.h"
#include "engine/text/screen.h"
#include "engine/vars/cache.h"
#include "engine/vars/password_field.h"
#include "textui/actions.h"
#include "textui/colours.h"
#include "textui/controls/control_methods.h"
#include "textui/controls/question_row.h"
#include "textui/controls/text_entry.h"
#include "textui/dialog_environment.h"
#include "textui/message_dialog.h"
#include "textui/text_routines.h"

namespace textui {
namespace {

using engine::forms::Access;
// Colour-set entries of hook 21.
constexpr size_t kFocusedBackground = 5, kFocusedForeground = 6, kBackgroundColour = 7, kForegroundColour = 8;
constexpr uint16_t kErrorTitle = 71, kWarningTitle = 72, kWrongPassword = 20, kClearPassword = 70,
                   kRangeText = 74, kEnterCurrent = 67, kCreateNew = 68, kConfirmNew = 69;
constexpr uint32_t kReadOnlyFlag = 0x10;

using Methods = ControlMethods<PasswordControl>;
constexpr auto AsPassword = Methods::As;

uint32_t StorageWidth(const ControlRecord& q) {
  return uint32_t(engine::forms::GetQuestionMaximum(engine::forms::QuestionOpcode(&q))) * sizeof(efi::Char16);
}

void Wipe(void* bytes, size_t size) {
  volatile uint8_t* p = static_cast<uint8_t*>(bytes);
  for (size_t i = 0; i < size; i++) p[i] = 0;
}

efi::Status Initialize(UiObject* object, const void* record) {
  EFI_TRY(UiControlTable().Initialize(object, record));
  PasswordControl* p = AsPassword(object);
  UiControl& c = p->control;
  p->question = static_cast<const ControlRecord*>(record);
  std::span<const uint8_t> opcode = engine::forms::QuestionOpcode(p->question);
  p->minimum = uint16_t(engine::forms::GetQuestionMinimum(opcode));
  p->maximum = uint16_t(engine::forms::GetQuestionMaximum(opcode));
  uint8_t background = colour::kOnLightGrey, foreground = colour::kBlue,
          focused_background = colour::kOnBlack, focused_foreground = colour::kWhite;
  engine::AskColors({{kFocusedBackground, &focused_background},
                     {kFocusedForeground, &focused_foreground},
                     {kBackgroundColour, &background},
                     {kForegroundColour, &foreground}});
  c.foreground = foreground;
  c.background = background;
  p->focused_colour = uint8_t(focused_foreground | focused_background);
  p->cookie = PasswordChangeCookie{};
  p->cookie.variable_id = c.record.variable_id;
  p->cookie.storage_offset = engine::forms::GetQuestionOffset(p->question);
  p->cookie.storage_width = StorageWidth(*p->question);
  return EFI_SUCCESS;
}

efi::Status Draw(UiObject* object) {
  PasswordControl* p = AsPassword(object);
  UiControl& c = p->control;
  Access access = engine::forms::EvaluateControlAccess(p->question);
  if (access != Access::Normal && access != Access::GrayedOut) return EFI_UNSUPPORTED;
  bool grayed = access == Access::GrayedOut;
  uint16_t height = c.height ? uint16_t(c.height) : 1;
  DrawQuestionPrompt(*p->question, c.column, c.row, uint16_t(c.width),
                     grayed      ? uint8_t(kGrayedColour | c.background)
                     : c.focused ? p->focused_colour
                                 : Attribute(c),
                     height);
  engine::MarkRowsDirty(c.row, uint16_t(c.row + height - 1));
  return grayed ? efi::Status(3) : EFI_SUCCESS;
}

void Message(uint16_t title, uint16_t text) {
  MessageRecord box{0, sizeof(MessageRecord), title, 0, kOwnPackageHandle, text};
  (void)RunMessageDialog(&box, kMessageOk);
}

bool AskYes(uint16_t title, uint16_t text) {
  MessageRecord box{0, sizeof(MessageRecord), title, 0, kOwnPackageHandle, text};
  return RunMessageDialog(&box, kMessageYesNo) == kChoiceFirst;
}

// One password popup under an own prompt; setup passwords are taken upper-cased.
efi::Status Ask(const PasswordControl& p, uint16_t prompt, efi::Char16** typed) {
  EFI_TRY(AskText(kOwnPackageHandle, prompt, p.maximum, true, nullptr, typed));
  if (engine::IsPasswordVariable(p.question->variable_id)) UpcaseAsciiLetters(*typed, engine::StrLen(*typed));
  return EFI_SUCCESS;
}

// Hands the new password (empty: cleared) to the owner, who stores it.
bool Report(PasswordControl& p, const efi::Char16* text) {
  UiObject& o = p.control.base;
  p.cookie.text = text;
  p.cookie.refused = 0;
  if (o.notify && o.cookie) o.notify(o.notify_context, &o, o.cookie);
  p.cookie.text = nullptr;
  return p.cookie.refused == 0;
}

efi::Status Change(PasswordControl& p) {
  const DialogEnvironment& env = BoundDialogEnvironment();
  bool hdd = p.question->variable_id == engine::variable_id::kHddSecurity;
  efi::Char16* current = nullptr;
  efi::Char16* typed = nullptr;
  efi::Char16* confirmation = nullptr;
  efi::Status status = EFI_SUCCESS;
  bool stored = PasswordStored(*p.question);
  if (stored) {
    status = Ask(p, kEnterCurrent, &current);
    bool right = !efi::IsError(status) &&
                 (hdd && env.check_hdd_password
                      ? !efi::IsError(env.check_hdd_password(uint16_t(p.cookie.storage_offset), current))
                      : PasswordMatches(*p.question, current));
    WipeTypedText(&current);
    if (status == EFI_ABORTED) return EFI_SUCCESS;
    EFI_TRY(status);
    if (!right) {
      Message(kErrorTitle, kWrongPassword);
      return EFI_ABORTED;
    }
  }
  for (;;) {
    status = Ask(p, kCreateNew, &typed);
    if (status == EFI_ABORTED) return EFI_SUCCESS;
    EFI_TRY(status);
    if (*typed || !stored) break;
    // An empty password over a stored one clears it, once the user says so.
    if (AskYes(kWarningTitle, kClearPassword)) break;
    WipeTypedText(&typed);
  }
  size_t length = engine::StrLen(typed);
  if (length && (length < p.minimum || length > p.maximum)) {
    WipeTypedText(&typed);
    Message(kErrorTitle, kRangeText);
    return EFI_ABORTED;
  }
  if (length) {
    status = Ask(p, kConfirmNew, &confirmation);
    bool same = !efi::IsError(status) && engine::StrLen(confirmation) == length &&
                std::memcmp(confirmation, typed, length * sizeof(efi::Char16)) == 0;
    WipeTypedText(&confirmation);
    if (status == EFI_ABORTED) {
      WipeTypedText(&typed);
      return EFI_SUCCESS;
    }
    if (!same) {
      WipeTypedText(&typed);
      Message(kErrorTitle, kWrongPassword);
      return EFI_ABORTED;
    }
  } else if (!stored && p.minimum) {
    WipeTypedText(&typed);
    Message(kErrorTitle, kRangeText);
    return EFI_ABORTED;
  }
  bool taken = Report(p, typed);
  WipeTypedText(&typed);
  p.control.active = 0;
  return taken ? EFI_SUCCESS : EFI_ABORTED;
}

efi::Status OnAction(UiObject* object, InputSource* source) {
  PasswordControl* p = AsPassword(object);
  if (!source || !p->control.focused) return EFI_UNSUPPORTED;
  if (p->control.record.flags & kReadOnlyFlag) return EFI_UNSUPPORTED;
  if (!IsEnterOnControl(p->control, *source)) return EFI_UNSUPPORTED;
  return Change(*p);
}

// A prompt longer than the row wraps onto more.
efi::Status RowsNeeded(UiObject* object, void*, uint16_t* rows) {
  if (!rows) return EFI_INVALID_PARAMETER;
  PasswordControl* p = AsPassword(object);
  *rows = QuestionPromptRows(*p->question, uint16_t(p->control.width));
  return EFI_SUCCESS;
}

}  // namespace

bool PasswordStored(const ControlRecord& q) {
  uint32_t width = StorageWidth(q);
  uint16_t offset = engine::forms::GetQuestionOffset(&q);
  if (!width || offset == engine::forms::kNoQuestionOffset) return false;
  auto* stored = static_cast<uint8_t*>(engine::PoolAllocZero(width));
  bool set = stored &&
             !efi::IsError(engine::GetCachedVariableBytes(q.variable_id, offset, width, stored, false)) &&
             engine::StoredPasswordIsSet(q.variable_id, {stored, width});
  if (stored) Wipe(stored, width), engine::FreePool(stored);
  return set;
}

bool PasswordMatches(const ControlRecord& q, const efi::Char16* typed) {
  uint32_t width = StorageWidth(q);
  uint16_t offset = engine::forms::GetQuestionOffset(&q);
  if (!typed || !width || offset == engine::forms::kNoQuestionOffset) return false;
  auto* stored = static_cast<uint8_t*>(engine::PoolAllocZero(width));
  bool same = stored &&
              !efi::IsError(engine::GetCachedVariableBytes(q.variable_id, offset, width, stored, false)) &&
              engine::StoredPasswordMatches(q.variable_id, {stored, width}, typed, engine::StrLen(typed));
  if (stored) Wipe(stored, width), engine::FreePool(stored);
  return same;
}

const ControlMethodTable& PasswordControlTable() {
  static const ControlMethodTable table = MakeControlTable({
      .Create = Methods::Create<PasswordControlTable>,
      .Destroy = Methods::Destroy<>,
      .Initialize = Initialize,
      .Draw = Draw,
      .OnAction = OnAction,
      .SetNotify = Methods::SetNotifyWithCookie,
      .SetFocus = Methods::SetFocus<>,
      .RowsNeeded = RowsNeeded,
  });
  return table;
}

}  // namespace textui
