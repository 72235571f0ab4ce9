#include "textui/controls/string_control.h"

#include <algorithm>
#include <cstring>

#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/forms/forms.h"
#include "engine/text/screen.h"
#include "engine/vars/cache.h"
#include "textui/actions.h"
#include "textui/colours.h"
#include "textui/controls/control_methods.h"
#include "textui/controls/numeric_control.h"
#include "textui/controls/question_row.h"
#include "textui/controls/text_entry.h"
#include "textui/message_dialog.h"

namespace textui {
namespace {

using engine::forms::Access;
// Colour-set entries of hook 21.
constexpr size_t kFocusedBackground = 5, kFocusedForeground = 6, kBackgroundColour = 7, kForegroundColour = 8,
                 kValueFocusedColour = 10, kValueColour = 11;
constexpr uint16_t kFrameMargin = 2;
constexpr int kRefreshIntervalShift = 8;
constexpr uint32_t kReadOnlyFlag = 0x10;
constexpr uint16_t kErrorTitle = 71, kRangeText = 74;

using Methods = ControlMethods<StringControl>;
constexpr auto AsString = Methods::As;

void ReleaseValue(StringControl& s) { efi::Ignore(engine::FreePoolAndClear(&s.value)); }

uint16_t PromptCells(const StringControl& s) {
  return s.value_offset > kFrameMargin ? uint16_t(s.value_offset - kFrameMargin) : 1;
}
uint16_t ValueCells(const StringControl& s) {
  return s.control.width > s.value_offset ? uint16_t(s.control.width - s.value_offset) : 0;
}

size_t ValueBytes(const StringControl& s) { return (size_t(s.maximum) + 1) * sizeof(efi::Char16); }

// The stored text: the question's bytes at its offset, never past its maximum.
void ReadValue(StringControl& s) {
  std::memset(s.value, 0, ValueBytes(s));
  uint16_t offset = engine::forms::GetQuestionOffset(s.question);
  if (offset == engine::forms::kNoQuestionOffset) return;
  efi::Ignore(engine::GetCachedVariableBytes(s.control.record.variable_id, offset,
                                             uint32_t(s.maximum) * sizeof(efi::Char16), s.value, false));
  s.value[s.maximum] = 0;
}

efi::Status Initialize(UiObject* object, const void* record) {
  EFI_TRY(UiControlTable().Initialize(object, record));
  StringControl* s = AsString(object);
  UiControl& c = s->control;
  s->question = static_cast<const ControlRecord*>(record);
  std::span<const uint8_t> opcode = engine::forms::QuestionOpcode(s->question);
  s->maximum = uint16_t(engine::forms::GetQuestionMaximum(opcode));
  s->minimum = uint16_t(engine::forms::GetQuestionMinimum(opcode));
  s->value_offset = kValueColumnOffset;
  s->refresh = MakeRefreshCountdown(uint8_t(c.record.flags >> kRefreshIntervalShift));
  uint8_t background = colour::kOnLightGrey, foreground = colour::kBlue,
          focused_background = colour::kOnBlack, focused_foreground = colour::kWhite,
          value_focused = colour::kWhite, value = colour::kBlue;
  engine::AskColors({{kFocusedBackground, &focused_background},
                     {kFocusedForeground, &focused_foreground},
                     {kBackgroundColour, &background},
                     {kForegroundColour, &foreground},
                     {kValueFocusedColour, &value_focused},
                     {kValueColour, &value}});
  c.foreground = foreground;
  c.background = background;
  s->prompt_colour = uint8_t(foreground | background);
  s->prompt_focused_colour = uint8_t(focused_foreground | background);
  s->value_colour = uint8_t(value | background);
  s->value_focused_colour = uint8_t(value_focused | focused_background);
  s->value = static_cast<efi::Char16*>(engine::PoolAllocZero(ValueBytes(*s)));
  if (!s->value) return EFI_OUT_OF_RESOURCES;
  s->cookie = ValueChangeCookie{};
  s->cookie.variable_id = c.record.variable_id;
  s->cookie.storage_offset = engine::forms::GetQuestionOffset(s->question);
  s->cookie.storage_width = uint32_t(s->maximum) * sizeof(efi::Char16);
  ReadValue(*s);
  return EFI_SUCCESS;
}

efi::Status Draw(UiObject* object) {
  StringControl* s = AsString(object);
  UiControl& c = s->control;
  Access access = engine::forms::EvaluateControlAccess(s->question);
  if (access != Access::Normal && access != Access::GrayedOut) return EFI_UNSUPPORTED;
  bool grayed = access == Access::GrayedOut;
  ReadValue(*s);
  uint16_t height = c.height ? uint16_t(c.height) : 1;
  DrawQuestionPrompt(*s->question, c.column, c.row, PromptCells(*s),
                     grayed      ? uint8_t(kGrayedColour | c.background)
                     : c.focused ? s->prompt_focused_colour
                                 : s->prompt_colour,
                     height);
  uint8_t value_colour = grayed      ? uint8_t(kGrayedColour | c.background)
                         : c.focused ? s->value_focused_colour
                                     : s->value_colour;
  // One row cuts a long value with "..."; a taller control wraps it beside the prompt.
  uint16_t value_column = uint16_t(c.column + s->value_offset);
  if (height < 2)
    WriteCutText(value_column, c.row, s->value, ValueCells(*s), value_colour);
  else
    WritePromptLines(s->value, value_column, c.row, ValueCells(*s), height, value_colour);
  engine::MarkRowsDirty(c.row, uint16_t(c.row + height - 1));
  return grayed ? efi::Status(3) : EFI_SUCCESS;
}

// The rows of the longer of the prompt and the value, each wrapped in its own cells.
efi::Status RowsNeeded(UiObject* object, void*, uint16_t* rows) {
  if (!rows) return EFI_INVALID_PARAMETER;
  StringControl* s = AsString(object);
  ReadValue(*s);
  uint16_t value_rows = ValueCells(*s) && s->value[0] ? PromptRows(s->value, ValueCells(*s)) : 1;
  *rows = std::max(value_rows, QuestionPromptRows(*s->question, PromptCells(*s)));
  return EFI_SUCCESS;
}

void ShowRangeError() {
  MessageRecord box{0, sizeof(MessageRecord), kErrorTitle, 0, kOwnPackageHandle, kRangeText};
  (void)RunMessageDialog(&box, kMessageOk);
}

// Enter: the edit popup on the text; a text of a length the question takes goes to the owner.
efi::Status Edit(StringControl& s) {
  efi::Char16* typed = nullptr;
  efi::Status status = AskText(s.control.record.hii_handle,
                               engine::forms::GetPromptToken(engine::forms::QuestionOpcode(s.question)),
                               s.maximum, false, s.value, &typed);
  if (status == EFI_ABORTED) return EFI_SUCCESS;
  EFI_TRY(status);
  size_t length = engine::StrLen(typed);
  if (length < s.minimum || length > s.maximum) {
    efi::Ignore(engine::FreePoolAndClear(&typed));
    ShowRangeError();
    return EFI_ABORTED;
  }
  UiObject& o = s.control.base;
  s.cookie.text = typed;
  s.cookie.refused = 0;
  if (o.notify && o.cookie) o.notify(o.notify_context, &o, o.cookie);
  s.cookie.text = nullptr;
  bool refused = s.cookie.refused != 0;
  efi::Ignore(engine::FreePoolAndClear(&typed));
  ReadValue(s);
  return refused ? EFI_ABORTED : EFI_SUCCESS;
}

efi::Status OnAction(UiObject* object, InputSource* source) {
  StringControl* s = AsString(object);
  if (!source) return EFI_INVALID_PARAMETER;
  if (source->action.kind == ActionKind::Tick) {
    efi::Status status = TickQuestionRefresh(s->control.active != 0, s->refresh, s->question);
    if (status == EFI_UNSUPPORTED) return status;
    ReadValue(*s);
    return status;
  }
  if (!s->control.focused || (s->control.record.flags & kReadOnlyFlag)) return EFI_UNSUPPORTED;
  if (!IsEnterOnControl(s->control, *source)) return EFI_UNSUPPORTED;
  return Edit(*s);
}

}  // namespace

const ControlMethodTable& StringControlTable() {
  static const ControlMethodTable table = MakeControlTable({
      .Create = Methods::Create<StringControlTable>,
      .Destroy = Methods::Destroy<ReleaseValue>,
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
