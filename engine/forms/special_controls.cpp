#include "engine/forms/special_controls.h"

#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/ifr/opcodes.h"
#include "platform/byte_reader.h"

namespace engine::forms {
namespace {

using ifr::Op;

constexpr size_t kOpcodeHeader = 2;
constexpr uint8_t kLengthMask = 0x7F;
// EQ_ID_VAL: question id, value. EQ_ID_VAL_LIST: question id, list length, values.
constexpr size_t kEqQuestionAt = 2, kEqValueAt = 4, kEqListFirstAt = 6;

struct Opcode {
  Op op = Op::End;
  size_t at = 0, length = 0;
};

// The opcode at `at` of the package: at least its header and inside the package, else false.
bool OpcodeAt(std::span<const uint8_t> package, size_t at, Opcode* out) {
  if (at > package.size() || package.size() - at < kOpcodeHeader) return false;
  size_t length = package[at + 1] & kLengthMask;
  if (length < kOpcodeHeader || length > package.size() - at) return false;
  *out = {Op(package[at]), at, length};
  return true;
}

bool IsEqId(Op op) { return op == Op::EqIdVal || op == Op::EqIdValList; }
bool IsSelectingCondition(Op op) { return op == Op::SuppressIf || op == Op::GrayOutIf; }

struct Context {
  std::span<const uint8_t> package;
  size_t question = 0;  // the question opcode's offset
  const ParsedControl* parsed = nullptr;
};

bool ContextOf(const SetupControlRecord& control, Context* c) {
  c->parsed = Parsed(&control);
  if (!c->parsed || !c->parsed->item || !c->parsed->conditions || !c->parsed->condition_count) return false;
  c->package = ControlBytes(*c->parsed);
  uintptr_t start = reinterpret_cast<uintptr_t>(c->package.data());
  if (!start || control.opcode < start || control.opcode - start >= c->package.size()) return false;
  c->question = size_t(control.opcode - start);
  return true;
}

// The question an EQ_ID opcode compares, resolved on the control's page first, then anywhere in its package.
uint32_t VariableOfComparedQuestion(const SetupControlRecord& control, std::span<const uint8_t> eq) {
  platform::ByteReader reader(eq);
  if (!reader.Fits(kEqQuestionAt, sizeof(uint16_t))) return 0;
  uint16_t question_id = reader.PeekAt<uint16_t>(kEqQuestionAt);
  if (const ParsedPage* page = Page(control.page_index); page && page->controls)
    for (uint32_t i = 0; i < page->record.control_count; i++)
      if (const SetupControlRecord* q = page->controls[i];
          q && q->question_id == question_id && q->hii_handle == control.hii_handle)
        return q->variable_id;
  const SetupControlRecord* q =
      FindQuestion(reinterpret_cast<efi::HiiHandle>(uintptr_t(control.hii_handle)), question_id);
  return q ? q->variable_id : 0;
}

// The first EQ_ID opcode inside condition `index`'s scope before the question: its own expression's, or
// else one of the conditions nested in it.
bool FirstEqIdOf(const Context& c, uint32_t index, Opcode* eq) {
  Opcode condition;
  if (!OpcodeAt(c.package, c.parsed->conditions[index].offset, &condition)) return false;
  for (size_t at = condition.at + condition.length; at < c.question;) {
    Opcode op;
    if (!OpcodeAt(c.package, at, &op)) return false;
    if (IsEqId(op.op)) {
      *eq = op;
      return true;
    }
    at += op.length;
  }
  return false;
}

SpecialControlRecord* SpecialOfVariable(uint32_t variable_id) {
  const SetupVariableRecord* variable = GetVariableRecord(variable_id);
  if (!variable) return nullptr;
  const auto& specials = engine::Tables().specials;
  for (uint32_t i = 0; i < specials.Count(); i++) {
    SpecialControlRecord* special = specials.At(i);
    if (special && special->guid == variable->guid) return special;
  }
  return nullptr;
}

}  // namespace

uint32_t FindConditionVariable(const SetupControlRecord& control) {
  Context c;
  if (!ContextOf(control, &c)) return 0;
  Opcode condition, next;
  if (!OpcodeAt(c.package, c.parsed->conditions[0].offset, &condition) ||
      !IsSelectingCondition(condition.op) || !OpcodeAt(c.package, condition.at + condition.length, &next))
    return 0;
  if (next.op == Op::Not && !OpcodeAt(c.package, next.at + next.length, &next)) return 0;
  if (!IsEqId(next.op)) return 0;
  return VariableOfComparedQuestion(control, c.package.subspan(next.at, next.length));
}

std::span<const uint8_t> FindSpecialControl(const SetupControlRecord& control, uint32_t* variable_id,
                                            const SpecialControlRecord** record) {
  if (record) *record = nullptr;
  Context c;
  if (!ContextOf(control, &c)) return {};
  // The outermost condition first; a condition that makes nothing special hands over to the one nested in
  // it, with the variable that the nested one compares.
  for (uint32_t i = 0; i < c.parsed->condition_count; i++) {
    Opcode condition, eq;
    if (!OpcodeAt(c.package, c.parsed->conditions[i].offset, &condition) || condition.at >= c.question)
      return {};
    if (!IsSelectingCondition(condition.op)) continue;
    if (!FirstEqIdOf(c, i, &eq)) return {};
    std::span<const uint8_t> bytes = c.package.subspan(eq.at, eq.length);
    // The first condition is judged by the variable the caller found for it; a nested one by its own.
    uint32_t variable =
        i == 0 ? (variable_id ? *variable_id : 0) : VariableOfComparedQuestion(control, bytes);
    if (SpecialControlRecord* special = SpecialOfVariable(variable)) {
      if (variable_id) *variable_id = variable;
      if (record) *record = special;
      return bytes;
    }
  }
  return {};
}

uint16_t GetSpecialControlIndex(const SetupControlRecord& question, const SpecialControlRecord** record) {
  uint32_t variable = FindConditionVariable(question);
  std::span<const uint8_t> eq = FindSpecialControl(question, &variable, record);
  if (eq.empty()) return kNotSpecial;
  platform::ByteReader reader(eq);
  size_t at = Op(eq[0]) == Op::EqIdVal ? kEqValueAt : kEqListFirstAt;
  if (!reader.Fits(at, sizeof(uint16_t))) {
    if (record) *record = nullptr;
    return kNotSpecial;
  }
  return reader.PeekAt<uint16_t>(at);
}

bool IsOptionListTemplate(const SetupControlRecord& question) {
  if (ControlType(question.control_type & kControlTypeMask) != ControlType::OneOf) return false;
  const SpecialControlRecord* special = nullptr;
  return GetSpecialControlIndex(question, &special) == kListTemplate && special &&
         (special->flags & special_flag::kRunFunction) &&
         (special->function_code == special_function::kBootListItem ||
          special->function_code == special_function::kDriverListItem ||
          special->function_code == special_function::kLegacyGroup);
}

bool IsPolledBoardAction(const SetupControlRecord& question) {
  // The board-action index of an action that is sent at each refresh.
  constexpr uint16_t kPolledActionIndex = 11;
  const SpecialControlRecord* special = nullptr;
  return GetSpecialControlIndex(question, &special) == kPolledActionIndex && special &&
         (special->flags & special_flag::kRunFunction) &&
         special->function_code == special_function::kBoardAction;
}

bool IsLegacyGroupLinkTemplate(const SetupControlRecord& question) {
  if (ControlType(question.control_type & kControlTypeMask) != ControlType::Ref) return false;
  const SpecialControlRecord* special = nullptr;
  return GetSpecialControlIndex(question, &special) == kListTemplate && special &&
         (special->flags & special_flag::kRunFunction) &&
         special->function_code == special_function::kLegacyGroup;
}

bool IsLinkListTemplate(const SetupControlRecord& question) {
  auto type = ControlType(question.control_type & kControlTypeMask);
  if (type != ControlType::Ref && type != ControlType::Action) return false;
  const SpecialControlRecord* special = nullptr;
  if (GetSpecialControlIndex(question, &special) != kListTemplate || !special ||
      !(special->flags & special_flag::kRunFunction))
    return false;
  switch (special->function_code) {
    case special_function::kBootListItem:
    case special_function::kSendIndex:
    case special_function::kHddSecurityDrive:
    case special_function::kHealthDriver:
    case special_function::kHealthController:
      return true;
    default:
      return false;
  }
}

void AnnounceListRows(const SetupControlRecord& question) {
  // The question id that stands for the whole list.
  constexpr efi::QuestionId kListQuestion = 0xFFFE;
  const SpecialControlRecord* special = nullptr;
  if (GetSpecialControlIndex(question, &special) != kListTemplate || !special ||
      !(special->flags & special_flag::kAnnounceList))
    return;
  efi::Ignore(SendChangedCallback(reinterpret_cast<efi::HiiHandle>(uintptr_t(question.hii_handle)),
                                  kListQuestion, 0));
}

}  // namespace engine::forms
