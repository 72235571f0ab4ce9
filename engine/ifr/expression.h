// The IFR expression evaluator: conditions (SUPPRESS_IF, GRAY_OUT_IF, DISABLE_IF, INCONSISTENT_IF,
// NO_SUBMIT_IF), expression defaults (VALUE) and rules, in reverse Polish order, over a bounds-checked view
// of the form's bytes. It keeps no state: question values, rules and strings come from the host the caller
// passes, so the same evaluator serves the parser, the condition walk and the tests.
//
// Where forms are written to the UEFI standard, the results are the standard's: MULTIPLY, DIVIDE and MODULO
// take the whole 64-bit operands, numbers compare unsigned, TO_UINT reads decimal as well as 0x-hex text, and
// SPAN with flag 1 finds the first character outside every range. A division by zero fails the evaluation,
// and a RULE_REF runs the rule on a stack of its own, at most kMaxRuleDepth deep; so do the pairs of a
// MAP, the one expression opcode with a scope of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/uefi/base.h"

namespace engine::ifr {

// Value types: the UEFI IFR type codes. The evaluator marks an undefined result with Other.
enum class ValueType : uint8_t {
  Uint8 = 0,
  Uint16 = 1,
  Uint32 = 2,
  Uint64 = 3,
  Boolean = 4,
  Time = 5,
  Date = 6,
  String = 7,
  Other = 8,
  Undefined = 9,
  Buffer = 11,
  Ref = 12,
};
inline constexpr ValueType kUndefinedMarker = ValueType::Other;

struct Value {
  ValueType type = kUndefinedMarker;
  uint64_t number = 0;  // numbers, booleans (0 or 1), dates and times as stored, a string's HII string id
};

// A string's text as the host hands it over and as the operators make it: as long as it is. The first
// kTextInPlace characters are kept in place, a longer text in pool memory; the characters are always
// followed by a terminator.
class Text {
 public:
  static constexpr size_t kTextInPlace = 64;
  Text() = default;
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  ~Text();

  size_t length() const { return length_; }
  const efi::Char16* chars() const { return spilled_ ? spilled_ : in_place_; }
  efi::Char16* chars() { return spilled_ ? spilled_ : in_place_; }
  efi::Char16 operator[](size_t i) const { return chars()[i]; }
  // Each false when no memory is left for the longer text, which then stays as it was.
  bool Append(efi::Char16 c) { return Append(&c, 1); }
  bool Append(const efi::Char16* text, size_t count);
  bool AppendAscii(const char* ascii);
  void Clear();

 private:
  efi::Char16 in_place_[kTextInPlace + 1] = {};
  efi::Char16* spilled_ = nullptr;
  size_t capacity_ = kTextInPlace, length_ = 0;
};

inline constexpr unsigned kMaxRuleDepth = 8;
// Value cells kept in place before the stack takes pool memory.
inline constexpr size_t kStackCellsInPlace = 64;
inline constexpr uint16_t kNoString = 0xFFFF;

// What the evaluator asks of the setup engine.
class ExpressionHost {
 public:
  // The value of a question of the form set: up to 8 bytes of its storage (a name/value question reads
  // from offset 0 of its own value), typed by the question's width. EFI_NOT_FOUND when there is none.
  virtual efi::Status QuestionValue(uint16_t question_id, Value& out) = 0;
  // A question of the formset that QUESTION_REF3 names: by its formset GUID when that is not zero, else by
  // the device path text in string `device_path` of this formset (0: none). The default, like a name that
  // matches no formset, reads the question of the expression's own formset.
  virtual efi::Status OtherFormsetQuestionValue(const efi::Guid& formset, uint16_t device_path,
                                                uint16_t question_id, Value& out);
  // The value of the question that the expression belongs to (THIS).
  virtual efi::Status ThisValue(Value& out) = 0;
  // The expression of the RULE record with this id (the bytes after the RULE header); empty when no RULE
  // has it. Questions with the same number are not rules.
  virtual std::span<const uint8_t> RuleExpression(uint8_t rule_id) = 0;
  // The text of a string of the form set's package; EFI_NOT_FOUND when the id has none.
  virtual efi::Status StringText(uint16_t string_id, Text& out) = 0;
  // Stores a text made by an operator under a string id of the package.
  virtual efi::Status NewString(const Text& text, uint16_t& string_id) = 0;
  // Unicode collation: case mapping and pattern match. The defaults map a-z only and match exactly.
  virtual void ChangeCase(Text& text, bool upper);
  virtual efi::Status MetaiMatch(const Text& text, const Text& pattern, bool& matched);
  // GET and SET: `width` bytes (a number, little endian) at VarStoreInfo `info` of the store that the form
  // set declares as `store_id`; a name/value store keeps one value per name and reads it from offset 0.
  // The defaults know no store: EFI_NOT_FOUND.
  virtual efi::Status StoreRead(uint16_t store_id, uint16_t info, uint8_t width, uint64_t& out);
  virtual efi::Status StoreWrite(uint16_t store_id, uint16_t info, uint8_t width, uint64_t value);
  // SECURITY: whether the current user holds the permission. Without a user identity service nobody is
  // restricted by it, so the default grants every permission.
  virtual efi::Status HasPermission(const efi::Guid& permission, bool& granted);
  // MATCH2: a regular expression match of the given syntax. EFI_UNSUPPORTED (the default) for a syntax
  // that nothing here can match; the expression then has an undefined value.
  virtual efi::Status RegexMatch(const efi::Guid& syntax, const Text& text, const Text& pattern,
                                 bool& matched);

 protected:
  ~ExpressionHost() = default;
};

struct Evaluation {
  efi::Status status = EFI_SUCCESS;
  Value value;
  size_t length = 0;  // bytes walked from the first opcode, the END that ended the walk included
};

// Evaluates the expression that opens with `bytes[0]`, which must be one of the condition opcodes, VALUE, or
// a form map question's READ or WRITE; any other opcode gives an undefined value with nothing consumed.
Evaluation EvaluateExpression(std::span<const uint8_t> bytes, ExpressionHost& host);

// Compares two values the way the comparison operators do: negative, 0 or positive in `order`;
// EFI_INVALID_PARAMETER when they cannot be compared.
efi::Status CompareValues(const Value& left, const Value& right, ExpressionHost& host, int& order);

}  // namespace engine::ifr
