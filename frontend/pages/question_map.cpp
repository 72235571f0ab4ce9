#include "frontend/pages/question_map.h"

#include "engine/forms/forms.h"
#include "engine/ifr/opcodes.h"
#include "platform/byte_reader.h"

namespace frontend::pages {
namespace {

using engine::forms::ControlType;
using gui::ValueKind;
using gui::ValueType;

// The NUMERIC flags byte: bits 4-5 give the display.
constexpr size_t kNumericFlags = 13;
constexpr uint8_t kDisplayShift = 4, kDisplayMask = 0x03;
constexpr uint8_t kSignedDisplay = 0, kHexDisplay = 2;

ControlType TypeOf(const engine::SetupControlRecord& q) {
  return ControlType(q.control_type & engine::forms::kControlTypeMask);
}

engine::ifr::Op OpcodeOf(const engine::SetupControlRecord& q) {
  std::span<const uint8_t> opcode = engine::forms::QuestionOpcode(&q);
  return opcode.empty() ? engine::ifr::Op(0) : engine::ifr::Op(opcode[0]);
}

}  // namespace

gui::DisplayFlag NumericDisplay(std::span<const uint8_t> opcode) {
  if (opcode.empty() || engine::ifr::Op(opcode[0]) != engine::ifr::Op::Numeric)
    return gui::DisplayFlag::Hexadecimal;
  uint8_t display =
      uint8_t((platform::ByteReader(opcode).PeekAt<uint8_t>(kNumericFlags) >> kDisplayShift) & kDisplayMask);
  if (display == kSignedDisplay) return gui::DisplayFlag::Signed;
  if (display == kHexDisplay) return gui::DisplayFlag::Hexadecimal;
  return gui::DisplayFlag::Unsigned;
}

gui::ValueType NumericValueType(uint16_t width, gui::DisplayFlag display, bool& known) {
  bool is_signed = display == gui::DisplayFlag::Signed;
  known = true;
  switch (width) {
    case 1:
      return is_signed ? ValueType::S8 : ValueType::U8;
    case 2:
      return is_signed ? ValueType::S16 : ValueType::U16;
    case 4:
      return is_signed ? ValueType::S32 : ValueType::U32;
    case 8:
      return is_signed ? ValueType::S64 : ValueType::U64;
    default:
      known = false;
      return ValueType::U8;
  }
}

ValueControl MapControlToNode(const engine::SetupControlRecord& q) {
  switch (TypeOf(q)) {
    case ControlType::Ref:
    case ControlType::Action:
      return {LayoutType::Caption, ValueType::Text, ValueKind::TextLength, set_key::kActionValue, true};
    case ControlType::Text:
      return {LayoutType::Caption, ValueType::Text, ValueKind{}, set_key::kTextValue, false};
    case ControlType::Date:  // a date or a time edits in its own control, which tells the page itself
      return {LayoutType::Date, ValueType::Date, ValueKind::TextLength, set_key::kDate, false};
    case ControlType::Time:
      return {LayoutType::Time, ValueType::Time, ValueKind::TextLength, set_key::kTime, false};
    case ControlType::OneOf:
      return {LayoutType::OneOf, ValueType::OneOfText, ValueKind::OneOf, set_key::kOneOf, true};
    case ControlType::CheckBox:
    case ControlType::BoardCheckBox:
      return {LayoutType::ToggleSwitch, ValueType::Boolean, ValueKind{}, set_key::kToggle, true};
    case ControlType::Numeric: {
      std::span<const uint8_t> opcode = engine::forms::QuestionOpcode(&q);
      gui::DisplayFlag display = NumericDisplay(opcode);
      bool known = false;
      ValueType type = NumericValueType(engine::forms::GetValueWidth(opcode), display, known);
      if (!known) return {};
      // Kinds run parallel to the types: signed 204-207 for 110-113, unsigned 208-211 for 101-104.
      ValueKind kind =
          display == gui::DisplayFlag::Signed
              ? ValueKind(uint32_t(ValueKind::S8Range) + uint32_t(type) - uint32_t(ValueType::S8))
              : ValueKind(uint32_t(ValueKind::U8Range) + uint32_t(type) - uint32_t(ValueType::U8));
      return {LayoutType::EditBox, type, kind, set_key::kEntry, true};
    }
    case ControlType::Password:
      return {LayoutType::EditBox, ValueType::Password, ValueKind::TextLength, set_key::kPassword, true};
    case ControlType::String:
      return {LayoutType::EditBox, ValueType::Text, ValueKind::TextLength, set_key::kEntry, true};
    default:
      return {};
  }
}

ValueControl FormRowValueControl(const engine::SetupControlRecord& q) {
  // A form page shows an order in words beside the button that reorders it.
  if (TypeOf(q) == ControlType::OrderedList)
    return {LayoutType::Caption, ValueType::Text, ValueKind{}, set_key::kOrderValue, false};
  // A password shows whether one is set beside the button that opens its dialog; never what it holds.
  if (TypeOf(q) == ControlType::Password)
    return {LayoutType::Caption, ValueType::Text, ValueKind{}, set_key::kTextValue, false};
  return MapControlToNode(q);
}

bool IsSubtitle(const engine::SetupControlRecord& q) {
  return OpcodeOf(q) == engine::ifr::Op::Subtitle || TypeOf(q) == ControlType::Subtitle;
}

bool HasRow(const engine::SetupControlRecord& q) {
  switch (TypeOf(q)) {
    case ControlType::Marker:
    case ControlType::InconsistentIf:
    case ControlType::NoSubmitIf:
    case ControlType::Rule:
      return false;
    default:
      // Condition records carry no opcode of their own.
      return !engine::forms::QuestionOpcode(&q).empty();
  }
}

bool IsBoardForm(const engine::SetupPageRecord& page, uint16_t form_id) {
  constexpr efi::Guid kBoardFormset = efi::MakeGuid("7B59104A-C00D-4158-87FF-F04D6396A915");
  if (page.form_id != form_id) return false;
  const engine::forms::ParseTables& t = engine::forms::Tables();
  return page.formset_index >= t.class_count || t.classes[page.formset_index].guid == kBoardFormset;
}

uint32_t RowKeyOf(const engine::SetupControlRecord& q) {
  switch (TypeOf(q)) {
    case ControlType::Ref:
      return set_key::kLinkRow;
    case ControlType::Date:
    case ControlType::Time:
      return set_key::kClockRow;
    case ControlType::OrderedList:
      return set_key::kTallRow;
    case ControlType::Text:
    case ControlType::Subtitle:
      return set_key::kStatementRow;
    default:
      return IsSubtitle(q) ? set_key::kStatementRow : set_key::kRow;
  }
}

PromptControl PromptOf(const engine::SetupControlRecord& q, bool is_separator) {
  switch (TypeOf(q)) {
    case ControlType::Ref:
    case ControlType::Action:
    case ControlType::ResetButton:
      return {PromptLook::Button, set_key::kButtonPrompt};
    case ControlType::Password:  // its state shows beside it
      return {PromptLook::Button, set_key::kPasswordPrompt};
    case ControlType::OrderedList:  // its prompt opens the list that reorders it
      return {PromptLook::Button, set_key::kOrderPrompt};
    case ControlType::Subtitle:
      return {PromptLook::Caption, set_key::kTitlePrompt};
    default:
      break;
  }
  if (OpcodeOf(q) == engine::ifr::Op::Subtitle) return {PromptLook::Caption, set_key::kSubtitlePrompt};
  switch (TypeOf(q)) {
    case ControlType::Text:
      return is_separator ? PromptControl{PromptLook::Separator, set_key::kSeparator}
                          : PromptControl{PromptLook::Caption, set_key::kTextPrompt};
    case ControlType::CheckBox:
      return {PromptLook::Caption, set_key::kCheckBoxPrompt};
    case ControlType::OneOf:
      return {PromptLook::Caption, set_key::kOneOfPrompt};
    default:
      return {};
  }
}

uint32_t ElementPromptKeyOf(const engine::SetupControlRecord& q) {
  if (OpcodeOf(q) == engine::ifr::Op::Subtitle) return set_key::kSubtitlePrompt;
  switch (TypeOf(q)) {
    case ControlType::Ref:
      return set_key::kButtonPrompt;
    case ControlType::Text:
      return set_key::kTextPrompt;
    case ControlType::CheckBox:
      return set_key::kCheckBoxPrompt;
    case ControlType::OneOf:
      return set_key::kOneOfPrompt;
    default:
      return set_key::kPrompt;
  }
}

namespace {
// The board form whose choices follow the hardware by callback.
constexpr uint16_t kPolledForm = 10013;
}  // namespace

bool RefreshWaitsForPointer(const engine::SetupControlRecord& q, uint16_t form_id) {
  ControlType t = TypeOf(q);
  return form_id == kPolledForm && (t == ControlType::OneOf || t == ControlType::CheckBox ||
                                    t == ControlType::BoardCheckBox || t == ControlType::String);
}

uint8_t RefreshTicks(const engine::SetupControlRecord& q, uint16_t form_id) {
  constexpr uint32_t kIntervalShift = 8, kIntervalMask = 0xFF;
  constexpr uint32_t kClockUnitsPerTick = 5, kUnitsPerTick = 10;
  constexpr uint8_t kPolledTicks = 3;
  uint32_t interval = (q.flags >> kIntervalShift) & kIntervalMask;
  ControlType t = TypeOf(q);
  if (!interval)
    return form_id == kPolledForm && t == ControlType::OneOf && (q.flags & engine::control_flag::kCallback)
               ? kPolledTicks
               : 0;
  // Clocks count in seconds of the form's interval, as the page timer does; a polled action counts a tick
  // per unit of its interval, every other question one per ten.
  uint32_t ticks = interval;
  if (t == ControlType::Date || t == ControlType::Time) ticks = interval / kClockUnitsPerTick;
  if (t != ControlType::Date && t != ControlType::Time && t != ControlType::Action)
    ticks = interval / kUnitsPerTick;
  return uint8_t(ticks ? ticks : 1);
}

}  // namespace frontend::pages
