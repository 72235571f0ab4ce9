#include "engine/forms/special_controls.h"

#include "engine/forms/forms.h"
#include "engine/ifr/opcodes.h"
#include "platform/byte_reader.h"

namespace engine::forms {
namespace {

// The compared value of an EQ_ID_VAL condition at `offset` of the package (the first opcode after the
// condition's header), and the question it compares; false for any other condition.
bool ComparedValue(std::span<const uint8_t> package, uint32_t offset, uint16_t* question, uint16_t* value) {
  platform::ByteReader reader(package);
  if (!reader.Skip(offset)) return false;
  uint8_t op = reader.U8();
  uint8_t length = reader.U8() & 0x7F;
  if (!reader.ok() || ifr::Op(op) != ifr::Op::SuppressIf || length < 2 || !reader.Skip(length - 2u))
    return false;
  op = reader.U8();
  length = reader.U8() & 0x7F;
  if (ifr::Op(op) != ifr::Op::EqIdVal || length < 6) return false;
  *question = reader.U16();
  *value = reader.U16();
  return reader.ok();
}

const SpecialControlRecord* SpecialOfVariable(uint32_t variable_id) {
  const SetupVariableRecord* variable = GetVariableRecord(variable_id);
  if (!variable) return nullptr;
  const auto& specials = engine::Tables().specials;
  for (uint32_t i = 0; i < specials.Count(); i++) {
    const SpecialControlRecord* special = specials.At(i);
    if (special && special->guid == variable->guid) return special;
  }
  return nullptr;
}

}  // namespace

uint16_t GetSpecialControlIndex(const SetupControlRecord& question, const SpecialControlRecord** record) {
  *record = nullptr;
  const forms::ParsedControl* parsed = forms::Parsed(&question);
  if (!parsed || !parsed->item || !parsed->conditions) return kNotSpecial;
  std::span<const uint8_t> package = parsed->item->Package();
  auto handle = reinterpret_cast<efi::HiiHandle>(uintptr_t(question.hii_handle));
  // The innermost condition is the one in force.
  for (uint32_t i = parsed->condition_count; i-- > 0;) {
    uint16_t compared = 0, value = 0;
    if (!ComparedValue(package, parsed->conditions[i].offset, &compared, &value)) continue;
    const SetupControlRecord* selector = forms::FindQuestion(handle, compared);
    if (!selector) continue;
    if (const SpecialControlRecord* special = SpecialOfVariable(selector->variable_id)) {
      *record = special;
      return value;
    }
  }
  return kNotSpecial;
}

bool IsOptionListTemplate(const SetupControlRecord& question) {
  if (ControlType(question.control_type & kControlTypeMask) != ControlType::OneOf) return false;
  const SpecialControlRecord* special = nullptr;
  return GetSpecialControlIndex(question, &special) == kListTemplate && special &&
         (special->flags & special_flag::kRunFunction) &&
         (special->function_code == special_function::kBootListItem ||
          special->function_code == special_function::kDriverListItem);
}

bool IsPolledBoardAction(const SetupControlRecord& question) {
  // The board-action index of an action that is sent at each refresh.
  constexpr uint16_t kPolledActionIndex = 11;
  const SpecialControlRecord* special = nullptr;
  return GetSpecialControlIndex(question, &special) == kPolledActionIndex && special &&
         (special->flags & special_flag::kRunFunction) &&
         special->function_code == special_function::kBoardAction;
}

}  // namespace engine::forms
