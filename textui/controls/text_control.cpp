#include "textui/controls/text_control.h"

#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/text/screen.h"
#include "platform/byte_reader.h"
#include "textui/colours.h"
#include "textui/controls/control_methods.h"
#include "textui/controls/numeric_control.h"

namespace textui {
namespace {

using engine::forms::Access;
constexpr size_t kBackgroundColour = 1, kForegroundColour = 2;
constexpr uint8_t kTextOpcode = 0x03;
constexpr size_t kPromptOffset = 2, kSecondTextOffset = 6;
constexpr uint16_t kFrameMargin = 2;
constexpr int kRefreshIntervalShift = 8;

using Methods = ControlMethods<TextControl>;
constexpr auto AsText = Methods::As;

efi::Status Initialize(UiObject* object, const void* record) {
  EFI_TRY(UiControlTable().Initialize(object, record));
  TextControl* t = AsText(object);
  t->question = static_cast<const ControlRecord*>(record);
  uint8_t background = colour::kOnLightGrey, foreground = colour::kBlue;
  engine::AskColors({{kBackgroundColour, &background}, {kForegroundColour, &foreground}});
  t->control.background = background;
  t->control.foreground = colour::kDarkGrey;
  t->refresh = MakeRefreshCountdown(uint8_t(t->control.record.flags >> kRefreshIntervalShift));
  return EFI_SUCCESS;
}

void WriteCut(uint16_t column, uint16_t row, efi::Char16* text, uint16_t cells, uint8_t attribute) {
  text[engine::CountCharsInWidth(text, cells)] = 0;
  engine::WriteStringAt(column, row, text, attribute);
}

efi::Status Draw(UiObject* object) {
  TextControl* t = AsText(object);
  UiControl& c = t->control;
  Access access = engine::forms::EvaluateControlAccess(t->question);
  if (access != Access::Normal && access != Access::GrayedOut) return EFI_UNSUPPORTED;
  std::span<const uint8_t> opcode = engine::forms::QuestionOpcode(t->question);
  if (opcode.empty() || opcode[0] != kTextOpcode) return EFI_UNSUPPORTED;
  auto handle = reinterpret_cast<efi::HiiHandle>(uintptr_t(c.record.hii_handle));
  // A statement's texts: the prompt, the help, then the second text, each a string id.
  platform::ByteReader reader(opcode.subspan(std::min(opcode.size(), kPromptOffset)));
  uint16_t prompt_id = reader.U16();
  reader = platform::ByteReader(opcode.subspan(std::min(opcode.size(), kSecondTextOffset)));
  uint16_t second_id = reader.U16();
  efi::Char16* one = prompt_id ? engine::GetHiiString(handle, prompt_id) : nullptr;
  if (!one) return EFI_UNSUPPORTED;
  efi::Char16* two = second_id ? engine::GetHiiString(handle, second_id) : nullptr;
  uint8_t attribute = uint8_t(c.foreground | c.background);
  engine::FillScreenRect(c.column, c.row, c.width, 1, attribute);
  WriteCut(c.column, c.row, one, uint16_t(kValueColumnOffset - kFrameMargin), attribute);
  if (two && c.width > kValueColumnOffset + kFrameMargin)
    WriteCut(uint16_t(c.column + kValueColumnOffset), c.row, two,
             uint16_t(c.width - kValueColumnOffset - kFrameMargin), attribute);
  engine::FreePool(one);
  if (two) engine::FreePool(two);
  engine::MarkRowsDirty(c.row, c.row);
  return access == Access::GrayedOut ? efi::Status(3) : EFI_SUCCESS;
}

efi::Status OnAction(UiObject* object, InputSource* source) {
  if (!source || source->action.kind != ActionKind::Tick) return EFI_UNSUPPORTED;
  // A due refresh only asks for a draw, which fetches both texts again.
  return TickRefresh(AsText(object)->refresh) ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

}  // namespace

const ControlMethodTable& TextControlTable() {
  static const ControlMethodTable table = MakeControlTable({
      .Create = Methods::Create<TextControlTable>,
      .Destroy = Methods::Destroy<>,
      .Initialize = Initialize,
      .Draw = Draw,
      .OnAction = OnAction,
      .SetNotify = UiControlTable().SetNotify,
      .SetFocus = ReturnUnsupported<UiObject*, uint8_t>,
  });
  return table;
}

}  // namespace textui
