#include "textui/controls/button_control.h"

#include <cstring>

#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/save/exit_commands.h"
#include "engine/text/screen.h"
#include "platform/byte_reader.h"
#include "textui/actions.h"
#include "textui/colours.h"
#include "textui/controls/control_methods.h"
#include "textui/controls/page_defaults.h"

namespace textui {
namespace {

using engine::forms::Access;
constexpr size_t kFocusedBackgroundColour = 5, kFocusedForegroundColour = 6, kBackgroundColour = 7,
                 kForegroundColour = 8;
constexpr uint8_t kGrayed = 0x08;
constexpr uint8_t kResetButtonOpcode = 0x0D;
constexpr size_t kDefaultIdOffset = 6, kPromptOffset = 2;
constexpr uint16_t kNoDefaultStore = 0xFFFF;
constexpr int kRefreshIntervalShift = 8;
// The value that the innermost SUPPRESS_IF around a polled action compares with.
constexpr int32_t kPolledActionSuppressValue = 11;
constexpr size_t kLineCapacity = 200;
constexpr efi::Char16 kBlank[] = u" ";

using Methods = ControlMethods<ButtonControl>;
constexpr auto AsButton = Methods::As;

efi::Status Initialize(UiObject* object, const void* record) {
  EFI_TRY(UiControlTable().Initialize(object, record));
  ButtonControl* b = AsButton(object);
  b->question = static_cast<const ControlRecord*>(record);
  uint8_t focused_background = colour::kOnBlack, focused_foreground = colour::kWhite,
          background = colour::kOnLightGrey, foreground = colour::kBlue;
  engine::AskColors({{kFocusedBackgroundColour, &focused_background},
                     {kFocusedForegroundColour, &focused_foreground},
                     {kBackgroundColour, &background},
                     {kForegroundColour, &foreground}});
  b->control.background = background;
  b->control.foreground = foreground;
  b->focused_background = focused_background;
  b->focused_foreground = focused_foreground;
  b->refresh = MakeRefreshCountdown(uint8_t(b->control.record.flags >> kRefreshIntervalShift));
  return EFI_SUCCESS;
}

efi::Status Draw(UiObject* object) {
  ButtonControl* b = AsButton(object);
  UiControl& c = b->control;
  Access access = engine::forms::EvaluateControlAccess(b->question);
  if (access != Access::Normal && access != Access::GrayedOut) return EFI_UNSUPPORTED;
  bool grayed = access == Access::GrayedOut;
  auto handle = reinterpret_cast<efi::HiiHandle>(uintptr_t(c.record.hii_handle));
  efi::StringId id = engine::forms::GetPromptToken(engine::forms::QuestionOpcode(b->question));
  // A statement the screen made itself (a command item) names its text at the same place as a statement
  // of the forms: the word after the opcode's header.
  if (!id && !engine::forms::Parsed(b->question) && b->question->opcode)
    std::memcpy(&id, reinterpret_cast<const uint8_t*>(uintptr_t(b->question->opcode)) + kPromptOffset,
                sizeof(id));
  efi::Char16* prompt = id ? engine::GetHiiString(handle, id) : nullptr;
  const efi::Char16* text = prompt ? prompt : kBlank;
  uint8_t attribute = c.focused ? uint8_t(b->focused_foreground | b->focused_background)
                      : grayed  ? uint8_t(kGrayed | c.background)
                                : uint8_t(c.foreground | c.background);
  engine::FillScreenRect(c.column, c.row, c.width, c.height ? c.height : 1,
                         uint8_t(c.foreground | c.background));
  if (c.height < 2) {
    efi::Char16 line[kLineCapacity] = {};
    size_t n = engine::CountCharsInWidth(text, c.width < kLineCapacity ? c.width : kLineCapacity - 1);
    // NOLINTNEXTLINE(clang-analyzer-core.uninitialized.Assign): the count never passes the text's own length
    for (size_t i = 0; i < n; i++) line[i] = text[i];
    engine::WriteStringAt(c.column, c.row, line, attribute);
  } else {
    engine::WriteWrappedText(c.column, c.row, c.width, c.height, text, attribute);
  }
  if (prompt) engine::FreePool(prompt);
  engine::MarkRowsDirty(c.row, c.row);
  return grayed ? efi::Status(3) : EFI_SUCCESS;
}

// Enter from a key, or a pointer action inside the control that the pointer map turns into Enter.
bool IsEnter(const UiControl& c, InputSource& source) {
  if (source.action.kind == ActionKind::Key) return MapKeyAction(source) == action::kEnter;
  if (source.action.kind != ActionKind::Mouse || !Inside(c, source.action.mouse)) return false;
  MouseAction copy = source.action.mouse;
  return engine::RunMouseMapHook(&copy) == action::kEnter;
}

efi::Status ResetOnAction(UiObject* object, InputSource* source) {
  ButtonControl* b = AsButton(object);
  if (!source || !IsEnter(b->control, *source)) return EFI_UNSUPPORTED;
  std::span<const uint8_t> opcode = engine::forms::QuestionOpcode(b->question);
  if (opcode.size() < kDefaultIdOffset + sizeof(uint16_t) || opcode[0] != kResetButtonOpcode)
    return EFI_UNSUPPORTED;
  platform::ByteReader reader(opcode.subspan(kDefaultIdOffset));
  uint16_t default_id = reader.U16();
  if (default_id == kNoDefaultStore) return EFI_UNSUPPORTED;
  return LoadPageDefaultsById(*b->question, default_id);
}

efi::Status ActionOnAction(UiObject* object, InputSource* source) {
  ButtonControl* b = AsButton(object);
  if (!source) return EFI_UNSUPPORTED;
  if (source->action.kind == ActionKind::Tick) {
    if (!TickRefresh(b->refresh)) return EFI_UNSUPPORTED;
    // An action kept under the polled-action condition is its driver's cue to bring the page's readings up
    // to date; any other action waits to be pressed, and a due refresh only asks for a draw.
    auto* question = const_cast<ControlRecord*>(b->question);
    if (engine::forms::GetSuppressIfValue(question) == kPolledActionSuppressValue &&
        (question->flags & engine::control_flag::kCallback))
      return engine::forms::InvokeActivateCallback(question, question->question_id);
    return EFI_SUCCESS;
  }
  if (!IsEnter(b->control, *source)) return EFI_UNSUPPORTED;
  auto* question = const_cast<ControlRecord*>(b->question);
  if (question->flags & engine::control_flag::kResetRequired) engine::ResetRequiredFlag() = 1;
  // The router's and the callback's answers are not looked at: the press itself has happened.
  efi::Ignore(engine::forms::RunActionConfig(question));
  if (question->flags & engine::control_flag::kCallback) {
    engine::forms::SaveOldCallbackValue(nullptr);
    efi::Ignore(engine::forms::InvokeQuestionCallback(question, question->question_id,
                                                      engine::forms::CallbackKind::Changed));
  }
  return EFI_SUCCESS;
}

efi::Status LabelOnAction(UiObject* object, InputSource* source) {
  if (!source || source->action.kind != ActionKind::Key || MapKeyAction(*source) != action::kEnter)
    return EFI_UNSUPPORTED;
  if (object->notify) object->notify(object->notify_context, object, object->cookie);
  return EFI_SUCCESS;
}

ControlMethodTable MakeTable(efi::Status (*create)(UiObject**),
                             efi::Status (*on_action)(UiObject*, InputSource*)) {
  return MakeControlTable({
      .Create = create,
      .Destroy = Methods::Destroy<>,
      .Initialize = Initialize,
      .Draw = Draw,
      .OnAction = on_action,
      .SetNotify = UiObjectTable().SetNotify,
      .SetFocus = Methods::SetFocus<WithoutQuestion::Refused>,
  });
}

}  // namespace

const ControlMethodTable& ResetButtonControlTable() {
  static const ControlMethodTable table = MakeTable(Methods::Create<ResetButtonControlTable>, ResetOnAction);
  return table;
}

const ControlMethodTable& ActionControlTable() {
  static const ControlMethodTable table = MakeTable(Methods::Create<ActionControlTable>, ActionOnAction);
  return table;
}

const ControlMethodTable& LabelControlTable() {
  static const ControlMethodTable table = MakeTable(Methods::Create<LabelControlTable>, LabelOnAction);
  return table;
}

}  // namespace textui
