// Field offsets of the IFR opcodes that the form parser and the accessors read. Every read goes through
// platform::ByteReader over the opcode's own bytes, so a field beyond the opcode's length reads as 0.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/ifr/opcodes.h"
#include "platform/byte_reader.h"
#include "platform/uefi/base.h"

namespace engine::forms {

// The question header that ONE_OF, CHECKBOX, NUMERIC, PASSWORD, ACTION, REF, DATE, TIME, STRING and
// ORDERED_LIST start with; RESET_BUTTON and the statements have only prompt and help.
namespace question {
inline constexpr size_t kPrompt = 2, kHelp = 4, kQuestionId = 6, kVarStoreId = 8, kVarStoreInfo = 10,
                        kFlags = 12, kSize = 13;
inline constexpr uint8_t kReadOnly = 0x01, kCallback = 0x04, kResetRequired = 0x10;
}  // namespace question
// Opcode-specific fields after the question header.
inline constexpr size_t kTypeFlags = 13;              // ONE_OF, NUMERIC, CHECKBOX, DATE, TIME
inline constexpr size_t kNumericData = 14;            // ONE_OF, NUMERIC: minimum, maximum, step
inline constexpr uint8_t kNumericSizeMask = 0x03;     // 1 << (flags & mask) bytes
inline constexpr uint8_t kNumericDisplayMask = 0x30;  // 0: signed decimal, 0x10 unsigned, 0x20 hexadecimal
inline constexpr size_t kPasswordMinSize = 13, kPasswordMaxSize = 15;
inline constexpr size_t kStringMinSize = 13, kStringMaxSize = 14;
inline constexpr size_t kOrderedListMaxContainers = 13;
inline constexpr size_t kRefFormId = 13, kRef2QuestionId = 15, kRef3FormsetId = 17, kRef4DevicePath = 33;
inline constexpr size_t kRef1Size = 15, kRef2Size = 17, kRef3Size = 33, kRef4Size = 35;
// A REF-typed value: question id, form id, formset GUID, device path string id.
inline constexpr size_t kRefValueQuestion = 0, kRefValueForm = 2, kRefValueFormset = 4,
                        kRefValueDevicePath = 20, kRefValueSize = 22;
inline constexpr uint8_t kDateTimeStorageMask = 0x30;
inline constexpr uint8_t kCheckboxDefault = 0x01, kCheckboxManufacturingDefault = 0x02;
inline constexpr size_t kTextTwo = 6;
inline constexpr size_t kResetButtonDefaultId = 6;
inline constexpr size_t kWarningIfText = 2, kWarningIfTimeout = 4;

namespace formset {
inline constexpr size_t kGuid = 2, kTitle = 18, kHelp = 20, kFlags = 22, kClassGuids = 23;
inline constexpr uint8_t kClassGuidCountMask = 0x03;
}  // namespace formset
inline constexpr size_t kFormId = 2, kFormTitle = 4;
inline constexpr size_t kFormMapMethods = 4, kFormMapMethodSize = 18, kFormMapMinSize = 22;
namespace varstore {
inline constexpr size_t kGuid = 2, kId = 18, kSize = 20, kName = 22;  // VARSTORE
inline constexpr size_t kNameValueId = 2, kNameValueGuid = 4;         // VARSTORE_NAME_VALUE
inline constexpr size_t kEfiId = 2, kEfiGuid = 4, kEfiAttributes = 20, kEfiSize = 24, kEfiName = 26;
}  // namespace varstore
inline constexpr size_t kOptionText = 2, kOptionFlags = 4, kOptionType = 5, kOptionValue = 6;
inline constexpr uint8_t kOptionDefault = 0x10, kOptionManufacturingDefault = 0x20;
inline constexpr size_t kDefaultId = 2, kDefaultType = 4, kDefaultValue = 5;
inline constexpr size_t kGuidOpGuid = 2, kGuidOpExtended = 18, kGuidOpClass = 19;
inline constexpr uint8_t kExtendedClass = 3, kExtendedSubclass = 4;
inline constexpr size_t kRefreshInterval = 2, kRefreshIdGuid = 2, kRuleId = 2, kConditionError = 2;
inline constexpr size_t kEqIdQuestion = 2, kEqIdValue = 4;
inline constexpr size_t kVarStoreDevicePath = 2;

// Reads a field of an opcode; 0 when the opcode is too short for it.
template <class T>
T Field(std::span<const uint8_t> opcode, size_t offset) {
  return platform::ByteReader(opcode).PeekAt<T>(offset);
}
// The opcode's bytes as its length byte gives them (empty when they do not fit the view).
inline std::span<const uint8_t> OpcodeAt(std::span<const uint8_t> view, size_t at) {
  if (at + ifr::kHeaderSize > view.size()) return {};
  size_t length = view[at + 1] & ifr::kLengthMask;
  if (length < ifr::kHeaderSize || length > view.size() - at) return {};
  return view.subspan(at, length);
}
inline bool OpensScope(std::span<const uint8_t> opcode) {
  return opcode.size() >= ifr::kHeaderSize && (opcode[1] & ifr::kScopeBit) != 0;
}
inline ifr::Op OpOf(std::span<const uint8_t> opcode) {
  return opcode.empty() ? ifr::Op(0) : ifr::Op(opcode[0]);
}

// The Value of the first EQ_ID_VAL that begins in [from, to) of the view; -1 when there is none.
inline int32_t FirstEqIdValue(std::span<const uint8_t> view, size_t from, size_t to) {
  for (size_t at = from; at < to;) {
    std::span<const uint8_t> op = OpcodeAt(view, at);
    if (op.empty()) return -1;
    if (OpOf(op) == ifr::Op::EqIdVal) return Field<uint16_t>(op, kEqIdValue);
    at += op.size();
  }
  return -1;
}

// Opcodes with the full question header.
bool IsQuestionOpcode(ifr::Op op);

}  // namespace engine::forms
