// Package validation and the opcode accessors.
#include <cstring>

#include "engine/core/pool.h"
#include "engine/forms/forms.h"
#include "engine/forms/ifr_layout.h"
#include "engine/hii/strings.h"
#include "engine/ifr/expression.h"

namespace engine::forms {
namespace {

using ifr::Op;

// The fixed part of each opcode that the parser reads; a shorter opcode makes the package malformed.
size_t MinimumLength(Op op) {
  switch (op) {
    case Op::Form:
      return 6;
    case Op::Subtitle:
      return 7;
    case Op::Text:
      return 8;
    case Op::OneOf:
    case Op::Numeric:
      return kNumericData + 3;  // three one-byte values at the least
    case Op::CheckBox:
    case Op::Date:
    case Op::Time:
      return kTypeFlags + 1;
    case Op::Password:
      return kPasswordMaxSize + 2;
    case Op::String:
      return kStringMaxSize + 2;
    case Op::OrderedList:
      return kOrderedListMaxContainers + 2;
    case Op::Action:
      return question::kSize;
    case Op::ResetButton:
      return kResetButtonDefaultId + 2;
    case Op::Ref:
      return question::kSize;  // a REF of the bare header takes its target from its value
    case Op::OneOfOption:
      return kOptionValue + 1;
    case Op::FormSet:
      return formset::kClassGuids;
    case Op::NoSubmitIf:
    case Op::InconsistentIf:
    case Op::VarStoreDevice:
      return 4;
    case Op::EqIdVal:
      return 6;
    case Op::Rule:
    case Op::Refresh:
      return 3;
    case Op::VarStore:
      return varstore::kName + 1;
    case Op::VarStoreNameValue:
      return varstore::kNameValueGuid + sizeof(efi::Guid);
    case Op::VarStoreEfi:
      return varstore::kEfiName + 1;
    case Op::Default:
      return kDefaultValue;
    case Op::Guid:
      return kGuidOpExtended;
    case Op::FormMap:
      return kFormMapMinSize;
    case Op::RefreshId:
      return kRefreshIdGuid + sizeof(efi::Guid);
    default:
      return ifr::kHeaderSize;
  }
}

}  // namespace

bool IsQuestionOpcode(Op op) {
  switch (op) {
    case Op::OneOf:
    case Op::CheckBox:
    case Op::Numeric:
    case Op::Password:
    case Op::Action:
    case Op::Ref:
    case Op::Date:
    case Op::Time:
    case Op::String:
    case Op::OrderedList:
      return true;
    default:
      return false;
  }
}

int32_t GetSuppressIfValue(const SetupControlRecord* control) {
  const ParsedControl* parsed = Parsed(control);
  std::span<const uint8_t> question = QuestionOpcode(control);
  if (!parsed || !parsed->item || question.empty()) return -1;
  std::span<const uint8_t> package = ControlBytes(*parsed);
  size_t at = size_t(question.data() - package.data());
  // The chain holds only the conditions open at the question, outermost first.
  for (uint32_t i = parsed->condition_count; i-- > 0;) {
    size_t condition = parsed->conditions[i].offset;
    std::span<const uint8_t> opcode = OpcodeAt(package, condition);
    if (OpOf(opcode) == Op::SuppressIf && condition < at)
      return FirstEqIdValue(package, condition + opcode.size(), at);
  }
  return -1;
}

efi::Status GetFormsetTitleHelp(efi::HiiHandle handle, efi::StringId* title, efi::StringId* help) {
  const ParseTables& t = Tables();
  for (uint32_t i = 0; handle && i < t.item_count; i++) {
    const HiiFormsetItem* item = t.items[i];
    if (!item || item->handle != handle || !item->package || !item->parsed) continue;
    // A parsed package was validated: it begins with its FORM_SET right after the package header.
    std::span<const uint8_t> formset = OpcodeAt(item->Package(), sizeof(efi::HiiPackageHeader));
    if (OpOf(formset) != Op::FormSet) return EFI_INVALID_PARAMETER;
    if (title) *title = Field<uint16_t>(formset, formset::kTitle);
    if (help) *help = Field<uint16_t>(formset, formset::kHelp);
    return EFI_SUCCESS;
  }
  return EFI_INVALID_PARAMETER;
}

efi::Status ValidateFormsPackage(std::span<const uint8_t> package) {
  constexpr size_t kPackageHeaderSize = sizeof(efi::HiiPackageHeader);
  platform::ByteReader reader(package);
  uint32_t word = reader.U32();
  if (!reader.ok()) return EFI_INVALID_PARAMETER;
  if (uint8_t(word >> 24) != efi::package_type::kForms) return EFI_UNSUPPORTED;
  uint32_t length = word & 0xFFFFFF;
  if (length < kPackageHeaderSize || length > package.size()) return EFI_INVALID_PARAMETER;
  std::span<const uint8_t> ifr = package.subspan(kPackageHeaderSize, length - kPackageHeaderSize);
  size_t depth = 0;
  bool formset_seen = false;
  for (size_t at = 0; at < ifr.size();) {
    std::span<const uint8_t> opcode = OpcodeAt(ifr, at);
    if (opcode.empty()) return EFI_INVALID_PARAMETER;  // zero, short or past the end
    Op op = OpOf(opcode);
    if (opcode.size() < MinimumLength(op)) return EFI_INVALID_PARAMETER;
    if (op == Op::FormSet) {
      size_t classes = Field<uint8_t>(opcode, formset::kFlags) & formset::kClassGuidCountMask;
      if (classes == 0 || opcode.size() < formset::kClassGuids + classes * sizeof(efi::Guid))
        return EFI_INVALID_PARAMETER;
      formset_seen = true;
    } else if (at == 0) {
      return EFI_INVALID_PARAMETER;  // a forms package begins with its FORM_SET
    }
    if (op == Op::End) {
      if (depth == 0) return EFI_INVALID_PARAMETER;
      depth--;
    }
    if (OpensScope(opcode)) depth++;
    at += opcode.size();
  }
  return formset_seen && depth == 0 ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

efi::StringId GetHelpToken(std::span<const uint8_t> opcode) {
  Op op = OpOf(opcode);
  if (op == Op::Text || op == Op::ResetButton || IsQuestionOpcode(op))
    return Field<uint16_t>(opcode, question::kHelp);
  return 0;
}

efi::StringId GetPromptToken(std::span<const uint8_t> opcode) {
  Op op = OpOf(opcode);
  if (op == Op::ResetButton || IsQuestionOpcode(op)) return Field<uint16_t>(opcode, question::kPrompt);
  return 0;
}

efi::StringId GetTitleToken(std::span<const uint8_t> opcode) {
  switch (OpOf(opcode)) {
    case Op::Form:
      return Field<uint16_t>(opcode, kFormTitle);
    case Op::Subtitle:
      return Field<uint16_t>(opcode, question::kPrompt);
    case Op::FormSet:
      return Field<uint16_t>(opcode, formset::kTitle);
    default:
      return 0;
  }
}

namespace {

// NUMERIC bounds and step: 1, 2, 4 or 8 bytes each, by the size in the type flags.
uint64_t NumericField(std::span<const uint8_t> opcode, unsigned index) {
  unsigned width = 1u << (Field<uint8_t>(opcode, kTypeFlags) & kNumericSizeMask);
  size_t at = kNumericData + index * width;
  switch (width) {
    case 1:
      return Field<uint8_t>(opcode, at);
    case 2:
      return Field<uint16_t>(opcode, at);
    case 4:
      return Field<uint32_t>(opcode, at);
    default:
      return Field<uint64_t>(opcode, at);
  }
}
constexpr unsigned kMinimumIndex = 0, kMaximumIndex = 1, kStepIndex = 2;

}  // namespace

uint64_t GetQuestionMinimum(std::span<const uint8_t> opcode) {
  switch (OpOf(opcode)) {
    case Op::Numeric:
      return NumericField(opcode, kMinimumIndex);
    case Op::Password:
      return Field<uint16_t>(opcode, kPasswordMinSize);
    case Op::String:
      return Field<uint8_t>(opcode, kStringMinSize);
    default:
      return 0;
  }
}

uint64_t GetQuestionMaximum(std::span<const uint8_t> opcode) {
  switch (OpOf(opcode)) {
    case Op::Numeric:
      return NumericField(opcode, kMaximumIndex);
    case Op::Password:
      return Field<uint16_t>(opcode, kPasswordMaxSize);
    case Op::String:
      return Field<uint8_t>(opcode, kStringMaxSize);
    default:
      return 0;
  }
}

uint64_t GetQuestionStep(std::span<const uint8_t> opcode) {
  return OpOf(opcode) == Op::Numeric ? NumericField(opcode, kStepIndex) : 0;
}

uint16_t GetValueWidth(std::span<const uint8_t> opcode) {
  constexpr uint16_t kDateWidth = 4, kTimeWidth = 3, kCharWidth = 2;
  switch (OpOf(opcode)) {
    case Op::OneOf:
    case Op::Numeric:
      return uint16_t(1u << (Field<uint8_t>(opcode, kTypeFlags) & kNumericSizeMask));
    case Op::CheckBox:
      return 1;
    case Op::Password:
      return uint16_t(kCharWidth * Field<uint16_t>(opcode, kPasswordMaxSize));
    case Op::String:
      return uint16_t(kCharWidth * Field<uint8_t>(opcode, kStringMaxSize));
    case Op::Date:
      return kDateWidth;
    case Op::Time:
      return kTimeWidth;
    default:
      return 0;
  }
}

uint16_t GetQuestionOffset(const SetupControlRecord* control) {
  std::span<const uint8_t> opcode = QuestionOpcode(control);
  if (!IsQuestionOpcode(OpOf(opcode))) return kNoQuestionOffset;
  SetupVariableRecord* variable = Variable(control->variable_id);
  if (!variable) return kNoQuestionOffset;
  if (variable->flags & variable_flag::kNameValue) return 0;
  return Field<uint16_t>(opcode, question::kVarStoreInfo);
}

uint16_t GetControlValueWidth(const SetupControlRecord* control) {
  constexpr uint16_t kTextWidth = 2, kDateWidth = 4, kTimeWidth = 3;
  if (!control) return 0;
  std::span<const uint8_t> opcode = QuestionOpcode(control);
  switch (ControlType(control->control_type & kControlTypeMask)) {
    case ControlType::Text:
      return kTextWidth;
    case ControlType::Date:
      return kDateWidth;
    case ControlType::Time:
      return kTimeWidth;
    case ControlType::OneOf:
    case ControlType::CheckBox:
    case ControlType::Numeric:
    case ControlType::Password:
    case ControlType::String:
      return GetValueWidth(opcode);
    case ControlType::OrderedList:
      return Field<uint8_t>(opcode, kOrderedListMaxContainers);
    default:
      return 0;
  }
}

void FreeOneOfOptions(OneOfOptions* options) {
  (void)FreePoolAndClear(&options->ids);
  (void)FreePoolAndClear(&options->values);
  options->count = 0;
}

namespace {

constexpr uint32_t kOptionGrowth = 10;

bool AddOption(OneOfOptions* options, uint32_t* capacity, efi::StringId id, uint64_t value) {
  if (options->count == *capacity) {
    uint32_t grown = *capacity + kOptionGrowth;
    void* ids = ResizePool(options->ids, *capacity * sizeof(efi::StringId), grown * sizeof(efi::StringId));
    if (!ids) return false;
    options->ids = static_cast<efi::StringId*>(ids);
    void* values = ResizePool(options->values, *capacity * sizeof(uint64_t), grown * sizeof(uint64_t));
    if (!values) return false;
    options->values = static_cast<uint64_t*>(values);
    *capacity = grown;
  }
  options->ids[options->count] = id;
  options->values[options->count] = value;
  options->count++;
  return true;
}

uint64_t OptionValue(std::span<const uint8_t> option) {
  switch (ifr::ValueType(Field<uint8_t>(option, kOptionType))) {
    case ifr::ValueType::Uint16:
      return Field<uint16_t>(option, kOptionValue);
    case ifr::ValueType::Uint32:
      return Field<uint32_t>(option, kOptionValue);
    case ifr::ValueType::Uint64:
      return Field<uint64_t>(option, kOptionValue);
    default:
      return Field<uint8_t>(option, kOptionValue);
  }
}

}  // namespace

efi::Status GetOneOfOptions(const SetupControlRecord* control, OneOfOptions* options) {
  FreeOneOfOptions(options);
  options->has_callback = false;
  const ParsedControl* parsed = Parsed(control);
  std::span<const uint8_t> opcode = QuestionOpcode(control);
  if (!parsed || opcode.empty()) return EFI_INVALID_PARAMETER;
  uint32_t capacity = 0;
  if (Field<uint8_t>(opcode, question::kFlags) & question::kCallback) {
    options->has_callback = true;
    options->question_id = Field<uint16_t>(opcode, question::kQuestionId);
  }
  if (OpOf(opcode) == Op::CheckBox) {
    options->handle = kOwnPackage;
    if (!AddOption(options, &capacity, kDisabledString, 0) ||
        !AddOption(options, &capacity, kEnabledString, 1))
      return EFI_OUT_OF_RESOURCES;
    return EFI_SUCCESS;
  }
  // The option texts are strings of the question's own package.
  options->handle = reinterpret_cast<efi::HiiHandle>(uintptr_t(control->hii_handle));
  // Walk the question's scope; an option under a SUPPRESS_IF that holds is left out.
  std::span<const uint8_t> package = ControlBytes(*parsed);
  size_t at = size_t(control->opcode - reinterpret_cast<uintptr_t>(package.data()));
  std::span<const uint8_t> question = OpcodeAt(package, at);
  if (!OpensScope(question)) return EFI_SUCCESS;
  at += question.size();
  size_t depth = 1, suppress_depth = 0;
  uint32_t suppress_offset = 0;
  while (depth > 0) {
    std::span<const uint8_t> op = OpcodeAt(package, at);
    if (op.empty()) break;
    if (OpOf(op) == Op::End) {
      if (depth == suppress_depth) suppress_depth = 0;
      depth--;
    } else if (OpOf(op) == Op::SuppressIf && suppress_depth == 0) {
      suppress_offset = uint32_t(at);
      suppress_depth = depth + 1;
    } else if (OpOf(op) == Op::OneOfOption) {
      bool hidden = suppress_depth && EvaluateOptionAccess(control, suppress_offset) == Access::Suppressed;
      if (!hidden && !AddOption(options, &capacity, Field<uint16_t>(op, kOptionText), OptionValue(op)))
        return EFI_OUT_OF_RESOURCES;
    }
    if (OpensScope(op)) depth++;
    at += op.size();
  }
  return EFI_SUCCESS;
}

namespace {

// Calls `fn` with each ONE_OF_OPTION in the question's scope, hidden ones too, until it returns true;
// whether one did.
template <class Fn>
bool AnyOption(const SetupControlRecord* control, Fn&& fn) {
  const ParsedControl* parsed = Parsed(control);
  std::span<const uint8_t> question = QuestionOpcode(control);
  if (!parsed || !OpensScope(question)) return false;
  std::span<const uint8_t> package = ControlBytes(*parsed);
  size_t at = size_t(control->opcode - reinterpret_cast<uintptr_t>(package.data())) + question.size();
  for (size_t depth = 1; depth > 0;) {
    std::span<const uint8_t> op = OpcodeAt(package, at);
    if (op.empty()) return false;
    if (OpOf(op) == Op::End) depth--;
    if (OpOf(op) == Op::OneOfOption && fn(op)) return true;
    if (OpensScope(op)) depth++;
    at += op.size();
  }
  return false;
}

int64_t SignExtend(uint64_t value, uint16_t width) {
  constexpr uint16_t kWidest = 8;
  if (!width || width >= kWidest) return int64_t(value);
  unsigned shift = 64 - 8 * width;
  return int64_t(value << shift) >> shift;
}

}  // namespace

bool GetFlaggedDefault(const SetupControlRecord* control, uint16_t store, uint64_t* value) {
  const ParsedControl* parsed = Parsed(control);
  std::span<const uint8_t> question = QuestionOpcode(control);
  if (!parsed || question.empty() || (store != kStandardDefaultId && !IsManufacturingStore(store)))
    return false;
  bool standard = store == kStandardDefaultId;
  if (OpOf(question) == Op::CheckBox) {
    uint8_t box = Field<uint8_t>(question, kTypeFlags);
    if (!(box & (kCheckboxDefault | kCheckboxManufacturingDefault))) return false;
    *value = (box & (standard ? kCheckboxDefault : kCheckboxManufacturingDefault)) ? 1 : 0;
    return true;
  }
  if (OpOf(question) != Op::OneOf) return false;
  uint8_t wanted = standard ? kOptionDefault : kOptionManufacturingDefault;
  return AnyOption(control, [&](std::span<const uint8_t> option) {
    if (!(Field<uint8_t>(option, kOptionFlags) & wanted)) return false;
    *value = OptionValue(option);
    return true;
  });
}

bool IsSignedNumeric(std::span<const uint8_t> opcode) {
  return OpOf(opcode) == Op::Numeric && (Field<uint8_t>(opcode, kTypeFlags) & kNumericDisplayMask) == 0;
}

bool IsValueInQuestionRange(const SetupControlRecord* control, uint64_t value) {
  std::span<const uint8_t> opcode = QuestionOpcode(control);
  switch (OpOf(opcode)) {
    case Op::CheckBox:
      return value <= 1;
    case Op::Numeric: {
      uint16_t width = GetValueWidth(opcode);
      uint64_t min = GetQuestionMinimum(opcode), max = GetQuestionMaximum(opcode);
      if (!IsSignedNumeric(opcode)) return value >= min && value <= max;
      int64_t v = SignExtend(value, width);
      return v >= SignExtend(min, width) && v <= SignExtend(max, width);
    }
    case Op::OneOf: {
      // Options that a condition hides now are still values the question can hold; a question without any
      // option (its driver fills them in later) has nothing to check against.
      bool any = false;
      bool found = AnyOption(control, [&](std::span<const uint8_t> option) {
        any = true;
        uint16_t width = GetValueWidth(opcode);
        uint64_t mask = width >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * width)) - 1;
        return (OptionValue(option) & mask) == value;
      });
      return found || !any;
    }
    default:
      return true;
  }
}

bool GetOptionValueWidth(const SetupControlRecord* control, uint8_t* type, uint16_t* width) {
  const ParsedControl* parsed = Parsed(control);
  std::span<const uint8_t> question = QuestionOpcode(control);
  if (!parsed || !OpensScope(question)) return false;
  std::span<const uint8_t> package = ControlBytes(*parsed);
  size_t at = size_t(control->opcode - reinterpret_cast<uintptr_t>(package.data())) + question.size();
  size_t depth = 1, suppress_depth = 0;
  uint32_t suppress_offset = 0;
  while (depth > 0) {
    std::span<const uint8_t> op = OpcodeAt(package, at);
    if (op.empty()) return false;
    if (OpOf(op) == Op::End) {
      if (depth == suppress_depth) suppress_depth = 0;
      depth--;
    } else if (OpOf(op) == Op::SuppressIf && suppress_depth == 0) {
      suppress_offset = uint32_t(at);
      suppress_depth = depth + 1;
    } else if (OpOf(op) == Op::OneOfOption &&
               !(suppress_depth && EvaluateOptionAccess(control, suppress_offset) == Access::Suppressed)) {
      switch (ifr::ValueType(Field<uint8_t>(op, kOptionType))) {
        case ifr::ValueType::Uint16:
          *type = 1, *width = 2;
          break;
        case ifr::ValueType::Uint32:
          *type = 2, *width = 4;
          break;
        case ifr::ValueType::Uint64:
          *type = 3, *width = 8;
          break;
        default:
          *type = 0, *width = 1;
          break;
      }
      return true;
    }
    if (OpensScope(op)) depth++;
    at += op.size();
  }
  return false;
}

bool QuestionPackageOffset(const SetupControlRecord* control, size_t* at) {
  const ParsedControl* parsed = Parsed(control);
  std::span<const uint8_t> question = QuestionOpcode(control);
  if (!parsed || question.empty()) return false;
  if (parsed->copy) {
    *at = size_t(parsed->copy_from) + parsed->copy_question;
  } else {
    *at = size_t(question.data() - parsed->item->Package().data());
  }
  return *at + question.size() <= parsed->item->package_size;
}

uint8_t* CloneControlOpcodes(size_t count, const SetupControlRecord* control) {
  // The tables own their records; the copy is the control's as its defaults are.
  auto* parsed = const_cast<ParsedControl*>(Parsed(control));
  size_t at = 0;
  if (!parsed || !QuestionPackageOffset(control, &at)) return nullptr;
  std::span<const uint8_t> package = parsed->item->Package();
  size_t length = parsed->question_length;
  // The offsets of the conditions in the package, whichever bytes they are counted in now.
  size_t shift = parsed->copy ? parsed->copy_from : 0;
  size_t from = parsed->condition_count ? parsed->conditions[0].offset + shift : at;
  for (uint32_t i = 0; i < parsed->condition_count; i++)
    if (parsed->conditions[i].offset + shift < from || parsed->conditions[i].offset + shift >= at)
      return nullptr;
  size_t conditions = at - from;
  if (count > (SIZE_MAX - kClonedTailRoom - conditions - length) / kClonedOptionRoom) return nullptr;
  size_t size = conditions + length + count * kClonedOptionRoom + kClonedTailRoom;
  auto* copy = static_cast<uint8_t*>(PoolAllocZero(size));
  if (!copy) return nullptr;
  std::memcpy(copy, package.data() + from, conditions + length);
  for (uint32_t i = 0; i < parsed->condition_count; i++)
    parsed->conditions[i].offset = uint32_t(parsed->conditions[i].offset + shift - from);
  FreePool(parsed->copy);
  parsed->copy = copy;
  parsed->copy_size = size;
  parsed->copy_from = uint32_t(from);
  parsed->copy_question = uint32_t(conditions);
  // From here on the record names its copy: its conditions and the options written after the question.
  parsed->record.opcode = reinterpret_cast<uintptr_t>(copy + conditions);
  if (parsed->condition_count) parsed->record.condition = reinterpret_cast<uintptr_t>(copy);
  return copy + conditions;
}

std::span<const uint8_t> ControlOpcodeCopy(const SetupControlRecord* control) {
  const ParsedControl* parsed = Parsed(control);
  if (!parsed || !parsed->copy) return {};
  return {parsed->copy, parsed->copy_size};
}

efi::Status FindPageControlByQuestionId(uint32_t page_number, uint16_t question_id, uint32_t* position) {
  ParsedPage* page = Page(page_number);
  if (!page || !PageHasHandle(page->record)) return EFI_NOT_FOUND;
  for (uint32_t i = 0; i < page->record.control_count; i++) {
    std::span<const uint8_t> question = QuestionOpcode(page->controls[i]);
    if (IsQuestionOpcode(OpOf(question)) && Field<uint16_t>(question, question::kQuestionId) == question_id) {
      if (position) *position = i;
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

}  // namespace engine::forms
