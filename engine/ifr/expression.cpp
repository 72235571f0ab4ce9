/*
 * Evaluates a form's expression opcodes to one value and the number of bytes they took.
 * EvaluateExpression checks the opcode that opens the condition and gives the bytes after it to an
 * Evaluator; its Walk cuts out one opcode at a time and Step runs it, popping operands from a
 * value stack and pushing the result. Questions, strings, stores, rules and permissions are
 * reached through the ExpressionHost, and a string value is just an id that the host resolves.
 * Rules and MAP scopes run in nested Evaluators, each with its own stack, under a common depth
 * limit.
 */
#include "engine/ifr/expression.h"

#include "engine/core/pool.h"
#include "engine/ifr/opcodes.h"
#include "platform/byte_reader.h"

namespace engine::ifr {
namespace {

constexpr uint16_t kVersionValue = 0x0231;
// What FIND pushes when nothing matches: all ones, which no position in a text can reach.
constexpr uint64_t kNotFoundPosition = ~0ull;
// Shifting a 64-bit value by 64 or more is undefined in C++, so the count is taken modulo 64: a
// shift by 65 moves one bit.
constexpr uint64_t kShiftMask = 63;
// Question ids are 16 bits wide; STRING_REF2 uses the same bound for string ids. Larger values are
// refused before the cast, which would otherwise cut them to some other id.
constexpr uint64_t kMaxQuestionId = 0xFFFF;
constexpr uint8_t kFindCaseInsensitive = 1;
constexpr uint8_t kSpanFirstNonMatching = 1;
// TO_STRING formats: decimal (both kinds print signed), lower-case and upper-case hex.
constexpr uint8_t kFormatDecimal = 0, kFormatSignedDecimal = 1, kFormatLowerHex = 2, kFormatUpperHex = 3;
// QUESTION_REF3 comes in three sizes: bare, with a device path string, with a device path and a form set.
constexpr size_t kQuestionRef3WithPath = 4, kQuestionRef3WithFormset = 20;

// This test and the one below compare enumerators, so they depend on the order in which ValueType
// declares its types.
bool IsNumber(const Value& v) { return v.type <= ValueType::Uint64; }
// Numbers, booleans, times and dates: what the arithmetic operators take.
bool IsArithmetic(const Value& v) { return v.type <= ValueType::Date; }
// Results default to Uint64: the arithmetic operators do not keep the width of their operands.
Value Number(uint64_t n, ValueType type = ValueType::Uint64) { return {type, n}; }
Value Boolean(bool b) { return {ValueType::Boolean, b ? 1u : 0u}; }

// The bytes GET and SET move for a value type; 0 for a type that no store keeps as a number.
uint8_t StoreWidth(ValueType type) {
  switch (type) {
    case ValueType::Uint8:
    case ValueType::Boolean:
      return 1;
    case ValueType::Uint16:
      return 2;
    case ValueType::Time:
      return 3;  // hour, minute, second
    case ValueType::Uint32:
    case ValueType::Date:
      return 4;  // u16 year, month, day
    case ValueType::Uint64:
      return 8;
    default:
      return 0;
  }
}

// The opcodes an expression may follow. EvaluateExpression tests its first opcode here and
// evaluates nothing after any other.
bool IsConditionOpener(uint8_t code) {
  switch (Op(code)) {
    case Op::SuppressIf:
    case Op::NoSubmitIf:
    case Op::InconsistentIf:
    case Op::WarningIf:
    case Op::GrayOutIf:
    case Op::DisableIf:
    case Op::Value:
    case Op::Read:
    case Op::Write:
      return true;
    default:
      return false;
  }
}

// The value stack: the first cells in place, and past them a pool block that grows to the cells in use and
// kStackGrowth more, so that an expression as deep as its bytes allow still evaluates. Every push takes at
// least one opcode, so the bytes bound the depth.
class Stack {
 public:
  Stack() = default;
  // The destructor frees the pool block, so a copied stack would free it a second time.
  Stack(const Stack&) = delete;
  Stack& operator=(const Stack&) = delete;
  ~Stack() { engine::FreePool(spilled_); }

  efi::Status Push(const Value& v) {
    // Grows only when full, and a failed growth leaves the stack as it was. `v` must not refer to
    // a cell of this same stack, because Grow frees the block such a reference points into.
    if (depth_ == capacity_ && !Grow()) return EFI_OUT_OF_RESOURCES;
    Cells()[depth_++] = v;
    return EFI_SUCCESS;
  }
  efi::Status Pop(Value& v) {
    // An opcode that finds too few operands ends here, and its error ends the whole expression.
    if (depth_ == 0) {
      v = {};
      return EFI_ACCESS_DENIED;
    }
    v = Cells()[--depth_];
    return EFI_SUCCESS;
  }
  size_t depth() const { return depth_; }
  // The index must be below depth(); it is not checked. The reference holds only until a push
  // makes this stack grow.
  const Value& At(size_t index) const { return Cells()[index]; }  // from the bottom

 private:
  static constexpr size_t kStackGrowth = 100;
  Value* Cells() { return spilled_ ? spilled_ : in_place_; }
  const Value* Cells() const { return spilled_ ? spilled_ : in_place_; }
  bool Grow() {
    size_t capacity = depth_ + kStackGrowth;
    auto* cells = static_cast<Value*>(engine::PoolAlloc(capacity * sizeof(Value)));
    if (!cells) return false;
    // Cells() still gives the old cells here, so the copy has to come before the old block is
    // freed and `spilled_` changes.
    for (size_t i = 0; i < depth_; i++) cells[i] = Cells()[i];
    engine::FreePool(spilled_);
    spilled_ = cells;
    capacity_ = capacity;
    return true;
  }

  Value in_place_[kStackCellsInPlace];
  Value* spilled_ = nullptr;
  size_t capacity_ = kStackCellsInPlace;
  size_t depth_ = 0;
};

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }

// Whether `part` stands at position `at`. The limit is found by subtraction, after the length
// test, so that a large `at` cannot overflow: in a text of 5, a part of 2 fits at 3 at the latest.
// An empty part matches at any position up to the end.
bool Contains(const Text& text, size_t at, const Text& part) {
  if (part.length() > text.length() || at > text.length() - part.length()) return false;
  for (size_t i = 0; i < part.length(); i++)
    if (text[at + i] != part[i]) return false;
  return true;
}

// Parses decimal text, or hex after a leading 0x; false for anything else or an overflow.
bool ParseUnsigned(const Text& text, uint64_t& out) {
  size_t at = 0;
  while (at < text.length() && text[at] == u' ') at++;
  unsigned base = 10;
  // Needs a character after the '0', so a lone "0" stays decimal. A bare "0x" leaves nothing to
  // parse and fails at the test below.
  if (at + 1 < text.length() && text[at] == u'0' && Upper(text[at + 1]) == u'X') {
    base = 16;
    at += 2;
  }
  if (at == text.length()) return false;
  uint64_t value = 0;
  for (; at < text.length(); at++) {
    char16_t c = Upper(text[at]);
    // 99 is above either base, so any other character fails the next test, as does a letter in
    // decimal text. "0x1F" gives 1, then 1 * 16 + 15 = 31.
    unsigned digit = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'A' && c <= u'F' ? c - u'A' + 10 : 99;
    if (digit >= base || __builtin_mul_overflow(value, base, &value) ||
        __builtin_add_overflow(value, digit, &value))
      return false;
  }
  out = value;
  return true;
}

// Evaluates one expression on a stack of its own. `depth_` counts the rules and MAP scopes around
// it, 0 for the outermost.
class Evaluator {
 public:
  Evaluator(ExpressionHost& host, unsigned depth) : host_(host), depth_(depth) {}

  // Walks expression opcodes from the start of `bytes`, then takes the single value left on the stack.
  Evaluation Run(std::span<const uint8_t> bytes) {
    Evaluation e;
    bool closed = false;
    // `closed` is not looked at: an expression may end at its END, at the first opcode of another
    // kind or with the bytes. On failure the length walked so far stays in the result.
    if (efi::IsError(e.status = Walk(bytes, e.length, closed))) return Fail(e, e.status);
    if (efi::IsError(e.status = stack_.Pop(e.value))) return e;
    // A well-formed expression leaves exactly one value; more mean that some were never consumed.
    if (stack_.depth() != 0) return Fail(e, EFI_INVALID_PARAMETER);
    return e;
  }

 private:
  // Evaluates opcodes until the first one that is not an expression opcode. `length` receives the bytes
  // walked, the END that stopped the walk included; `closed` says whether an END stopped it.
  efi::Status Walk(std::span<const uint8_t> bytes, size_t& length, bool& closed) {
    platform::ByteReader reader(bytes);
    length = 0;
    closed = false;
    while (!reader.AtEnd()) {
      size_t at = reader.position();
      uint8_t code = reader.U8();
      uint8_t length_byte = reader.U8();
      uint8_t size = length_byte & kLengthMask;
      // A size below the header's would not move the walk past this opcode. Seeking back to `at`
      // lets the next line cut out the opcode with its header.
      if (!reader.ok() || size < kHeaderSize || !reader.Seek(at)) return EFI_INVALID_PARAMETER;
      // Operands are read from this piece alone, so an opcode that declares too few bytes fails
      // its own ok() test instead of reading into the next opcode.
      platform::ByteReader op = reader.Sub(size);
      if (!reader.ok()) return EFI_INVALID_PARAMETER;
      op.Skip(kHeaderSize);
      if (Op(code) == Op::Map) {
        // MAP is the one expression opcode with a scope: its pairs run up to its own END.
        if (!(length_byte & kScopeBit)) return EFI_INVALID_PARAMETER;
        // The nested walk counts the scope's END in its length, so the skip lands on the opcode
        // after the whole MAP.
        size_t scope_length = 0;
        EFI_TRY(MapScope(reader.Rest(), scope_length));
        reader.Skip(scope_length);
        length = reader.position();
        continue;
      }
      bool handled = false;
      efi::Status status = Step(Op(code), op, size, handled);
      if (!handled) {
        // An END belongs to the expression, another opcode does not. With the stop at offset 6, a
        // two-byte END gives a length of 8, while any other opcode gives 6 and is left for the
        // caller.
        closed = Op(code) == Op::End;
        length = at + (closed ? size : 0);
        return EFI_SUCCESS;
      }
      EFI_TRY(status);
      length = reader.position();
    }
    return EFI_SUCCESS;
  }

  // MAP: the value pushed before it is compared with the match expression of each pair in its scope;
  // the result expression of the first equal one is the value, UNDEFINED when none is. The pairs run on
  // a stack of their own, so a malformed scope cannot take values of the enclosing expression.
  efi::Status MapScope(std::span<const uint8_t> scope, size_t& length) {
    Value key;
    EFI_TRY(Pop(key));
    // Bounds the recursion through Walk and MapScope, since scopes can be nested as deep as the
    // bytes allow.
    if (depth_ + 1 >= kMaxRuleDepth) return EFI_ABORTED;
    Evaluator pairs(host_, depth_ + 1);
    bool closed = false;
    EFI_TRY(pairs.Walk(scope, length, closed));
    // The scope must end at its own END, and each match value needs its result, so the count of
    // values has to be even.
    if (!closed || pairs.stack_.depth() % 2 != 0) return EFI_INVALID_PARAMETER;
    // The walk has already evaluated every pair, so a SET in a later pair takes effect even when
    // an earlier one matches. Match values sit at 0, 2, 4 and so on from the bottom, each with its
    // result just above.
    for (size_t i = 0; i + 1 < pairs.stack_.depth(); i += 2) {
      int order = 1;
      // Values that cannot be compared, such as a number and a string, count as no match and do
      // not fail the expression.
      if (!efi::IsError(CompareValues(key, pairs.stack_.At(i), host_, order)) && order == 0)
        return Push(pairs.stack_.At(i + 1));
    }
    return Push(Value{});
  }

  // Clears the value so that a failed evaluation carries no partial result, but leaves the length.
  static Evaluation& Fail(Evaluation& e, efi::Status status) {
    e.status = status;
    e.value = {};
    return e;
  }

  efi::Status Pop(Value& v) { return stack_.Pop(v); }
  efi::Status Push(const Value& v) { return stack_.Push(v); }

  efi::Status PopText(Text& text) {
    Value v;
    EFI_TRY(Pop(v));
    if (v.type != ValueType::String) return EFI_UNSUPPORTED;
    return host_.StringText(uint16_t(v.number), text);
  }
  efi::Status PushText(const Text& text) {
    // Text results live in the host: each call asks it for a new string, and the stack carries
    // only the id.
    uint16_t id = kNoString;
    EFI_TRY(host_.NewString(text, id));
    return Push({ValueType::String, id});
  }
  // Pops a position or count for the string operators; booleans, times and dates are refused.
  efi::Status PopIndex(uint64_t& index) {
    Value v;
    EFI_TRY(Pop(v));
    if (!IsNumber(v)) return EFI_UNSUPPORTED;
    index = v.number;
    return EFI_SUCCESS;
  }
  efi::Status PushQuestion(uint64_t id) {
    if (id > kMaxQuestionId) return EFI_NOT_FOUND;
    Value v;
    EFI_TRY(host_.QuestionValue(uint16_t(id), v));
    return Push(v);
  }

  // Runs one opcode. `handled` false tells Walk that the opcode is not part of an expression; the
  // status then carries no meaning.
  efi::Status Step(Op code, platform::ByteReader& op, size_t length, bool& handled);
  efi::Status Binary(Op code);
  efi::Status Compare(Op code);
  efi::Status StringOp(Op code, platform::ByteReader& op);

  ExpressionHost& host_;
  unsigned depth_;
  Stack stack_;
};

efi::Status Evaluator::Step(Op code, platform::ByteReader& op, size_t length, bool& handled) {
  handled = true;
  Value a, b, c;
  switch (code) {
    case Op::EqIdVal: {
      // The operands are read first and checked once afterwards, before any of them is used.
      uint16_t question = op.U16(), value = op.U16();
      if (!op.ok()) return EFI_INVALID_PARAMETER;
      EFI_TRY(host_.QuestionValue(question, a));
      return Push(Boolean(a.number == value));
    }
    case Op::EqIdId: {
      uint16_t first = op.U16(), second = op.U16();
      if (!op.ok()) return EFI_INVALID_PARAMETER;
      EFI_TRY(host_.QuestionValue(first, a));
      EFI_TRY(host_.QuestionValue(second, b));
      return Push(Boolean(a.number == b.number));
    }
    case Op::EqIdValList: {
      uint16_t question = op.U16(), count = op.U16();
      // The list must fit in the opcode before it is read: a count of 3 needs 6 bytes after the
      // two fixed fields.
      if (!op.ok() || op.remaining() < size_t(count) * sizeof(uint16_t)) return EFI_INVALID_PARAMETER;
      EFI_TRY(host_.QuestionValue(question, a));
      bool found = false;
      for (uint16_t i = 0; i < count; i++) found |= uint16_t(a.number) == op.U16();
      return Push(Boolean(found));
    }
    case Op::And:
    case Op::Or:
      // The right operand was pushed last and is popped first. Both sides have been evaluated by
      // now, so there is no short circuit.
      EFI_TRY(Pop(b));
      EFI_TRY(Pop(a));
      if (a.type != ValueType::Boolean || b.type != ValueType::Boolean) return EFI_INVALID_PARAMETER;
      return Push(Boolean(code == Op::And ? (a.number && b.number) : (a.number || b.number)));
    case Op::Not:
      EFI_TRY(Pop(a));
      if (a.type != ValueType::Boolean) return EFI_INVALID_PARAMETER;
      return Push(Boolean(!a.number));
    case Op::Version:
      return Push(Number(kVersionValue, ValueType::Uint16));
    case Op::Equal:
    case Op::NotEqual:
    case Op::GreaterThan:
    case Op::GreaterEqual:
    case Op::LessThan:
    case Op::LessEqual:
      return Compare(code);
    case Op::BitwiseAnd:
    case Op::BitwiseOr:
    case Op::ShiftLeft:
    case Op::ShiftRight:
    case Op::Add:
    case Op::Subtract:
    case Op::Multiply:
    case Op::Divide:
    case Op::Modulo:
      return Binary(code);
    case Op::BitwiseNot:
      EFI_TRY(Pop(a));
      if (!IsArithmetic(a)) return EFI_INVALID_PARAMETER;
      // Inverts all 64 bits whatever the operand's type: a Uint8 of 1 becomes 0xFFFFFFFFFFFFFFFE.
      return Push(Number(~a.number));
    case Op::RuleRef: {
      uint8_t rule = op.U8();
      if (!op.ok()) return EFI_INVALID_PARAMETER;
      // A rule may refer to itself, directly or through another rule; the limit turns that into an
      // error instead of endless recursion.
      if (depth_ + 1 >= kMaxRuleDepth) return EFI_ABORTED;
      std::span<const uint8_t> expression = host_.RuleExpression(rule);
      if (expression.empty()) return EFI_NOT_FOUND;
      // The rule runs on a fresh stack, so it can neither take nor leave values of the expression
      // that refers to it.
      Evaluation inner = Evaluator(host_, depth_ + 1).Run(expression);
      EFI_TRY(inner.status);
      return Push(inner.value);
    }
    case Op::QuestionRef1: {
      uint16_t question = op.U16();
      if (!op.ok()) return EFI_INVALID_PARAMETER;
      return PushQuestion(question);
    }
    case Op::QuestionRef2:
      EFI_TRY(Pop(a));
      if (!IsNumber(a)) return EFI_NOT_FOUND;
      return PushQuestion(a.number);
    case Op::QuestionRef3: {
      // The opcode's length tells which fields it has: the header and a 2-byte string id make 4,
      // and a 16-byte GUID more makes 20.
      uint16_t device_path = length >= kQuestionRef3WithPath ? op.U16() : 0;
      efi::Guid formset{};
      if (length >= kQuestionRef3WithFormset) formset = op.Read<efi::Guid>();
      if (!op.ok()) return EFI_INVALID_PARAMETER;
      EFI_TRY(Pop(a));
      if (!IsNumber(a) || a.number > kMaxQuestionId) return EFI_NOT_FOUND;
      // With neither a form set nor a device path the question is looked up as QUESTION_REF2 does.
      if (formset == efi::Guid{} && !device_path) return PushQuestion(a.number);
      EFI_TRY(host_.OtherFormsetQuestionValue(formset, device_path, uint16_t(a.number), b));
      return Push(b);
    }
    case Op::Uint8:
      // The value is read before the check, but reaches the stack only when the opcode held all
      // its bytes.
      a = Number(op.U8(), ValueType::Uint8);
      return op.ok() ? Push(a) : EFI_INVALID_PARAMETER;
    case Op::Uint16:
      a = Number(op.U16(), ValueType::Uint16);
      return op.ok() ? Push(a) : EFI_INVALID_PARAMETER;
    case Op::Uint32:
      a = Number(op.U32(), ValueType::Uint32);
      return op.ok() ? Push(a) : EFI_INVALID_PARAMETER;
    case Op::Uint64:
      a = Number(op.U64(), ValueType::Uint64);
      return op.ok() ? Push(a) : EFI_INVALID_PARAMETER;
    case Op::True:
      return Push(Boolean(true));
    case Op::False:
      return Push(Boolean(false));
    case Op::Zero:
      return Push(Number(0, ValueType::Uint8));
    case Op::One:
      return Push(Number(1, ValueType::Uint8));
    case Op::Ones:
      return Push(Number(~0ull));
    case Op::Undefined:
      return Push(Value{});
    case Op::Conditional:
      // The value pushed last is taken when the condition holds (the order this engine has always used).
      EFI_TRY(Pop(c));
      EFI_TRY(Pop(b));
      EFI_TRY(Pop(a));
      if (a.type != ValueType::Boolean) return EFI_INVALID_PARAMETER;
      // With TRUE, 5 and 7 pushed in that order, `a` is TRUE, `b` is 5 and `c` is 7: the result is
      // 7, and with FALSE it is 5.
      return Push(a.number ? c : b);
    case Op::Dup:
      EFI_TRY(Pop(a));
      EFI_TRY(Push(a));
      return Push(a);
    case Op::This:
      EFI_TRY(host_.ThisValue(a));
      return Push(a);
    case Op::ToBoolean: {
      EFI_TRY(Pop(a));
      if (IsArithmetic(a)) return Push(Boolean(a.number != 0));
      // Types that are neither arithmetic nor text pass through unchanged.
      if (a.type != ValueType::String) return Push(a);
      Text text;
      EFI_TRY(host_.StringText(uint16_t(a.number), text));
      Text word;
      if (!word.AppendAscii("true")) return EFI_OUT_OF_RESOURCES;
      // Equal length and a match at 0 together mean that the whole text is equal, case included.
      if (text.length() == word.length() && Contains(text, 0, word)) return Push(Boolean(true));
      // AppendAscii adds to what is there, so the first word has to go before the second is built.
      word.Clear();
      if (!word.AppendAscii("false")) return EFI_OUT_OF_RESOURCES;
      if (text.length() == word.length() && Contains(text, 0, word)) return Push(Boolean(false));
      return Push(Value{});
    }
    case Op::ToUint: {
      EFI_TRY(Pop(a));
      if (a.type > ValueType::String) return EFI_UNSUPPORTED;
      if (a.type != ValueType::String) return Push(Number(a.number));
      Text text;
      EFI_TRY(host_.StringText(uint16_t(a.number), text));
      uint64_t value = 0;
      // Text that is no number, or one too large for 64 bits, gives UNDEFINED and lets the
      // expression go on.
      if (!ParseUnsigned(text, value)) return Push(Value{});
      return Push(Number(value));
    }
    case Op::StringRef1: {
      uint16_t id = op.U16();
      if (!op.ok()) return EFI_INVALID_PARAMETER;
      return Push({ValueType::String, id});
    }
    case Op::StringRef2: {
      EFI_TRY(Pop(a));
      if (!IsNumber(a) || a.number > kMaxQuestionId) return EFI_NOT_FOUND;
      Text text;
      // The read only tests whether the id has a text: if so the id itself is the result,
      // otherwise a new empty string stands in for it.
      if (!efi::IsError(host_.StringText(uint16_t(a.number), text)))
        return Push({ValueType::String, a.number});
      Text empty;
      return PushText(empty);
    }
    case Op::Get: {
      uint16_t store = op.U16(), info = op.U16();
      ValueType type = ValueType(op.U8());
      uint8_t width = StoreWidth(type);
      if (!op.ok()) return EFI_INVALID_PARAMETER;
      if (!width) return EFI_UNSUPPORTED;
      uint64_t number = 0;
      EFI_TRY(host_.StoreRead(store, info, width, number));
      // A stored boolean may be any non-zero byte; it becomes 1 here so that it compares equal to
      // TRUE.
      return Push(type == ValueType::Boolean ? Boolean(number != 0) : Number(number, type));
    }
    case Op::Set: {
      uint16_t store = op.U16(), info = op.U16();
      uint8_t width = StoreWidth(ValueType(op.U8()));
      if (!op.ok()) return EFI_INVALID_PARAMETER;
      if (!width) return EFI_UNSUPPORTED;
      EFI_TRY(Pop(a));
      // A value without a number is not written; it passes through as the result and the
      // expression goes on.
      if (a.type == ValueType::Other || a.type == ValueType::Undefined) return Push(a);
      if (!IsArithmetic(a)) return EFI_INVALID_PARAMETER;
      EFI_TRY(host_.StoreWrite(store, info, width, a.number));
      // SET leaves the value it wrote on the stack as its own result.
      return Push(a);
    }
    case Op::Security: {
      efi::Guid permission = op.Read<efi::Guid>();
      if (!op.ok()) return EFI_INVALID_PARAMETER;
      bool granted = false;
      EFI_TRY(host_.HasPermission(permission, granted));
      return Push(Boolean(granted));
    }
    case Op::Match2: {
      efi::Guid syntax = op.Read<efi::Guid>();
      if (!op.ok()) return EFI_INVALID_PARAMETER;
      Text text, pattern;
      EFI_TRY(PopText(text));  // the string: pushed last, as for MATCH
      EFI_TRY(PopText(pattern));
      bool matched = false;
      efi::Status status = host_.RegexMatch(syntax, text, pattern, matched);
      // A syntax that no matcher on the platform knows gives no answer rather than a false one.
      if (status == EFI_UNSUPPORTED) return Push(Value{});
      EFI_TRY(status);
      return Push(Boolean(matched));
    }
    case Op::ToString:
    case Op::ToLower:
    case Op::ToUpper:
    case Op::Match:
    case Op::Find:
    case Op::Mid:
    case Op::Token:
    case Op::Span:
    case Op::Catenate:
    case Op::Length:
      return StringOp(code, op);
    default:
      handled = false;
      return EFI_SUCCESS;
  }
}

// Works on the 64-bit numbers of both operands, whatever their types, and wraps around on
// overflow. The operand pushed first is the left one.
efi::Status Evaluator::Binary(Op code) {
  Value a, b;
  EFI_TRY(Pop(b));
  EFI_TRY(Pop(a));
  if (!IsArithmetic(a) || !IsArithmetic(b)) return EFI_INVALID_PARAMETER;
  uint64_t l = a.number, r = b.number;
  switch (code) {
    case Op::BitwiseAnd:
      return Push(Number(l & r));
    case Op::BitwiseOr:
      return Push(Number(l | r));
    case Op::ShiftLeft:
      return Push(Number(l << (r & kShiftMask)));
    case Op::ShiftRight:
      return Push(Number(l >> (r & kShiftMask)));
    case Op::Add:
      return Push(Number(l + r));
    // 3 - 5 wraps to 0xFFFFFFFFFFFFFFFE, which TO_STRING in decimal prints as -2.
    case Op::Subtract:
      return Push(Number(l - r));
    case Op::Multiply:
      return Push(Number(l * r));
    case Op::Divide:
      // A zero divisor fails the expression here; carrying out the division would be undefined.
      return r == 0 ? EFI_INVALID_PARAMETER : Push(Number(l / r));
    case Op::Modulo:
      return r == 0 ? EFI_INVALID_PARAMETER : Push(Number(l % r));
    default:
      return EFI_UNSUPPORTED;
  }
}

// The operand pushed first is the left one: 5, then 3, then GREATER_THAN gives an order of 1 and
// TRUE.
efi::Status Evaluator::Compare(Op code) {
  Value a, b;
  EFI_TRY(Pop(b));
  EFI_TRY(Pop(a));
  int order = 0;
  EFI_TRY(CompareValues(a, b, host_, order));
  switch (code) {
    case Op::Equal:
      return Push(Boolean(order == 0));
    case Op::NotEqual:
      return Push(Boolean(order != 0));
    case Op::GreaterThan:
      return Push(Boolean(order > 0));
    case Op::GreaterEqual:
      return Push(Boolean(order >= 0));
    case Op::LessThan:
      return Push(Boolean(order < 0));
    // LESS_EQUAL, the one opcode left of the six that Step sends here.
    default:
      return Push(Boolean(order <= 0));
  }
}

efi::Status Evaluator::StringOp(Op code, platform::ByteReader& op) {
  Text text, other, result;
  Value v;
  switch (code) {
    case Op::ToString: {
      uint8_t format = op.U8();
      if (!op.ok()) return EFI_INVALID_PARAMETER;
      EFI_TRY(Pop(v));
      if (v.type == ValueType::String) return Push(v);
      if (v.type == ValueType::Boolean) {
        if (!result.AppendAscii(v.number ? "True" : "False")) return EFI_OUT_OF_RESOURCES;
        return PushText(result);
      }
      if (!IsNumber(v)) return EFI_UNSUPPORTED;
      // The longest result has 20 characters: a minus sign and the 19 digits of the lowest signed
      // 64-bit number. Hex takes 16 at most.
      char digits[24];
      size_t n = 0;
      if (format == kFormatDecimal || format == kFormatSignedDecimal) {
        bool negative = int64_t(v.number) < 0;
        // Negating as unsigned also works for the lowest signed number, whose magnitude does not
        // fit in an int64_t.
        uint64_t magnitude = negative ? 0 - v.number : v.number;
        // The lowest digit comes first, and do-while writes one digit even for 0. For 42 the
        // buffer holds '2', '4', which the loop at the end appends in reverse.
        do digits[n++] = char('0' + magnitude % 10);
        while ((magnitude /= 10) != 0);
        if (negative) digits[n++] = '-';
      } else if (format == kFormatLowerHex || format == kFormatUpperHex) {
        const char* hex = format == kFormatLowerHex ? "0123456789abcdef" : "0123456789ABCDEF";
        uint64_t value = v.number;
        do digits[n++] = hex[value & 0xF];
        while ((value >>= 4) != 0);
      } else {
        return EFI_UNSUPPORTED;
      }
      while (n)
        if (!result.Append(char16_t(digits[--n]))) return EFI_OUT_OF_RESOURCES;
      return PushText(result);
    }
    case Op::ToLower:
    case Op::ToUpper:
      EFI_TRY(PopText(text));
      host_.ChangeCase(text, code == Op::ToUpper);
      return PushText(text);
    case Op::Length:
      EFI_TRY(PopText(text));
      return Push(Number(text.length()));
    case Op::Catenate:
      EFI_TRY(PopText(other));
      EFI_TRY(PopText(text));
      // The text pushed last goes after the one pushed first.
      if (!text.Append(other.chars(), other.length())) return EFI_OUT_OF_RESOURCES;
      return PushText(text);
    case Op::Match: {
      EFI_TRY(PopText(text));   // the string: pushed last
      EFI_TRY(PopText(other));  // the pattern
      bool matched = false;
      EFI_TRY(host_.MetaiMatch(text, other, matched));
      return Push(Boolean(matched));
    }
    case Op::Find: {
      uint8_t format = op.U8();
      if (!op.ok()) return EFI_INVALID_PARAMETER;
      if (format > kFindCaseInsensitive) return EFI_UNSUPPORTED;
      // The operands come off in reverse: the start, the text to look for, then the text to
      // search.
      uint64_t start;
      EFI_TRY(PopIndex(start));
      EFI_TRY(PopText(other));
      EFI_TRY(PopText(text));
      // Both texts are local copies, so changing their case does not alter the strings they came
      // from.
      if (format == kFindCaseInsensitive) {
        host_.ChangeCase(text, true);
        host_.ChangeCase(other, true);
      }
      // Looking for "BC" in "ABCABC" from 2 finds it at 4. An empty search text matches at the
      // start itself, but an empty text or a start past the end finds nothing.
      for (uint64_t at = start; text.length() && at < text.length(); at++)
        if (Contains(text, size_t(at), other)) return Push(Number(at));
      return Push(Number(kNotFoundPosition));
    }
    case Op::Mid: {
      uint64_t count, start;
      EFI_TRY(PopIndex(count));
      EFI_TRY(PopIndex(start));
      Value s;
      EFI_TRY(Pop(s));
      if (s.type != ValueType::String) return EFI_UNSUPPORTED;
      EFI_TRY(host_.StringText(uint16_t(s.number), text));
      // A start at or past the end gives an empty string. The count is cut to what is left:
      // "HELLO" from 3 with a count of 10 has 2 left and gives "LO".
      if (start < text.length()) {
        uint64_t left = text.length() - start;
        if (!result.Append(text.chars() + start, size_t(count < left ? count : left)))
          return EFI_OUT_OF_RESOURCES;
      }
      return PushText(result);
    }
    case Op::Token: {
      uint64_t index;
      EFI_TRY(PopIndex(index));
      EFI_TRY(PopText(other));  // the delimiter
      EFI_TRY(PopText(text));
      size_t at = 0;
      // Passes `index` delimiters to reach the wanted token: for "a;b;c" with ";" and index 1,
      // `at` stops at 1, moves to 2, and the token runs from 2 to 3, "b". An empty delimiter never
      // matches, so index 0 then gives the whole text.
      for (uint64_t skipped = 0; skipped < index; skipped++) {
        while (at < text.length() && !(other.length() && Contains(text, at, other))) at++;
        // Fewer delimiters than asked for: the result is the empty string, not an error.
        if (at >= text.length()) return PushText(result);
        at += other.length();
      }
      size_t from = at;
      while (at < text.length() && !(other.length() && Contains(text, at, other))) at++;
      if (!result.Append(text.chars() + from, at - from)) return EFI_OUT_OF_RESOURCES;
      return PushText(result);
    }
    case Op::Span: {
      uint8_t flags = op.U8();
      if (!op.ok()) return EFI_INVALID_PARAMETER;
      uint64_t start;
      EFI_TRY(PopIndex(start));
      EFI_TRY(PopText(other));  // pairs of characters: low, high
      EFI_TRY(PopText(text));
      if (text.length() == 0 || start >= text.length()) return EFI_UNSUPPORTED;
      for (uint64_t at = start; at < text.length(); at++) {
        char16_t c = text[size_t(at)];
        bool inside = false;
        // Each pair is an inclusive range, and an odd character at the end is ignored.
        for (size_t pair = 0; pair + 1 < other.length(); pair += 2)
          inside |= c >= other[pair] && c <= other[pair + 1];
        // With kSpanFirstNonMatching the search stops at the first character outside the ranges,
        // otherwise at the first inside: "123ab" with the range "09" gives 3 in the first case and
        // 0 in the second.
        if (inside != (flags == kSpanFirstNonMatching)) return Push(Number(at));
      }
      // No character ended the search, so the result is the position just past the text.
      return Push(Number(text.length()));
    }
    default:
      return EFI_UNSUPPORTED;
  }
}

}  // namespace

Text::~Text() { engine::FreePool(spilled_); }

bool Text::Append(const efi::Char16* text, size_t count) {
  // `capacity_` leaves out the terminator, and the length never exceeds it, so the subtraction
  // cannot wrap where a sum could.
  if (count > capacity_ - length_) {
    // Keeps the doubled size in bytes within size_t.
    if (count > SIZE_MAX / sizeof(efi::Char16) / 2 - length_) return false;
    // Twice what is needed, so that a text built a character at a time is copied a few times only.
    size_t capacity = 2 * (length_ + count);
    auto* grown = static_cast<efi::Char16*>(engine::PoolAlloc((capacity + 1) * sizeof(efi::Char16)));
    if (!grown) return false;
    // The old characters are copied before their block is freed. `text` must not point into this
    // same object, since the new characters are copied only after that.
    for (size_t i = 0; i < length_; i++) grown[i] = chars()[i];
    engine::FreePool(spilled_);
    spilled_ = grown;
    capacity_ = capacity;
  }
  efi::Char16* to = chars();
  for (size_t i = 0; i < count; i++) to[length_ + i] = text[i];
  length_ += count;
  to[length_] = 0;
  return true;
}

// When memory runs out, the characters added before the failure stay in the text.
bool Text::AppendAscii(const char* ascii) {
  for (; *ascii; ascii++)
    if (!Append(efi::Char16(*ascii))) return false;
  return true;
}

// Keeps the pool block, if there is one, for the next text.
void Text::Clear() {
  length_ = 0;
  chars()[0] = 0;
}

// Changes ASCII letters only and in place, so the length stays the same and other letters are left
// alone.
void ExpressionHost::ChangeCase(Text& text, bool upper) {
  efi::Char16* chars = text.chars();
  for (size_t i = 0; i < text.length(); i++) {
    char16_t c = chars[i];
    if (upper && c >= u'a' && c <= u'z') chars[i] = char16_t(c - u'a' + u'A');
    if (!upper && c >= u'A' && c <= u'Z') chars[i] = char16_t(c - u'A' + u'a');
  }
}

// Plain equality of the whole texts: the pattern "A*" matches only the text "A*".
efi::Status ExpressionHost::MetaiMatch(const Text& text, const Text& pattern, bool& matched) {
  matched = text.length() == pattern.length() && Contains(text, 0, pattern);
  return EFI_SUCCESS;
}

// Ignores the form set and the device path and looks the id up like any other question.
efi::Status ExpressionHost::OtherFormsetQuestionValue(const efi::Guid&, uint16_t, uint16_t question_id,
                                                      Value& out) {
  return QuestionValue(question_id, out);
}

// With these two a GET, or a SET that has a number to write, fails its expression with
// EFI_NOT_FOUND.
efi::Status ExpressionHost::StoreRead(uint16_t, uint16_t, uint8_t, uint64_t&) { return EFI_NOT_FOUND; }
efi::Status ExpressionHost::StoreWrite(uint16_t, uint16_t, uint8_t, uint64_t) { return EFI_NOT_FOUND; }

efi::Status ExpressionHost::HasPermission(const efi::Guid&, bool& granted) {
  granted = true;
  return EFI_SUCCESS;
}

// EFI_UNSUPPORTED, not the false in `matched`, decides the outcome: MATCH2 pushes UNDEFINED for
// it.
efi::Status ExpressionHost::RegexMatch(const efi::Guid&, const Text&, const Text&, bool& matched) {
  matched = false;
  return EFI_UNSUPPORTED;
}

// Only the sign of `order` counts, and it is set only on success. Relational opcodes return a
// failure from here, while MAP takes it as no match.
efi::Status CompareValues(const Value& left, const Value& right, ExpressionHost& host, int& order) {
  if (left.type >= ValueType::Other || right.type >= ValueType::Other) return EFI_INVALID_PARAMETER;
  bool left_text = left.type == ValueType::String, right_text = right.type == ValueType::String;
  if (!left_text && !right_text) {
    // Types are not compared: a Uint8 of 5 equals a Uint64 of 5, and TRUE equals 1.
    order = left.number < right.number ? -1 : left.number > right.number ? 1 : 0;
    return EFI_SUCCESS;
  }
  // Text compares only with text, and the id 0 is refused as naming no string.
  if (left_text != right_text || left.number == 0 || right.number == 0) return EFI_INVALID_PARAMETER;
  // The same id is the same text, so the host need not be asked for it.
  if (left.number == right.number) {
    order = 0;
    return EFI_SUCCESS;
  }
  Text a, b;
  if (efi::IsError(host.StringText(uint16_t(left.number), a)) ||
      efi::IsError(host.StringText(uint16_t(right.number), b)))
    return EFI_INVALID_PARAMETER;
  size_t i = 0;
  while (i < a.length() && i < b.length() && a[i] == b[i]) i++;
  // A text that has ended counts as 0, so a prefix sorts first: "AB" against "ABC" gives 0 - 67, a
  // negative order.
  int ca = i < a.length() ? a[i] : 0, cb = i < b.length() ? b[i] : 0;
  order = ca - cb;
  return EFI_SUCCESS;
}

Evaluation EvaluateExpression(std::span<const uint8_t> bytes, ExpressionHost& host) {
  Evaluation e;
  platform::ByteReader reader(bytes);
  uint8_t code = reader.U8();
  uint8_t length = reader.U8() & kLengthMask;
  // Bytes too short for a header, or another opcode, give back the default result with nothing
  // evaluated.
  if (!reader.ok() || !IsConditionOpener(code)) return e;
  // The opener must lie within the bytes, or the subspan below would start past their end.
  if (length < kHeaderSize || length > bytes.size()) {
    e.status = EFI_INVALID_PARAMETER;
    return e;
  }
  e = Evaluator(host, 0).Run(bytes.subspan(length));
  // The length counts from the opener, on failure too: an opener of 2 bytes and an expression of 8
  // give 10.
  e.length += length;
  return e;
}

}  // namespace engine::ifr
