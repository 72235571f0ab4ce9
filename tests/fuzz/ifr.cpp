// Forms packages and expressions as a driver publishes them. The first byte picks the reader: the package
// check that runs before the parser reads anything, or the expression evaluator over a condition.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/forms/forms.h"
#include "engine/ifr/expression.h"
#include "engine/ifr/opcodes.h"

namespace {

using namespace engine::ifr;
constexpr size_t kLongestText = 4 * Text::kTextInPlace;

// Question values and strings that come from the input's own bytes, so that the evaluator's branches on
// types and texts are reached.
class InputHost final : public ExpressionHost {
 public:
  explicit InputHost(std::span<const uint8_t> seed) : seed_(seed) {}
  efi::Status QuestionValue(uint16_t id, Value& out) override {
    if (seed_.empty() || id % 7 == 0) return EFI_NOT_FOUND;
    out.type = ValueType(seed_[id % seed_.size()] % 5);
    out.number = uint64_t(id) * 0x9E3779B97F4A7C15ull;
    return EFI_SUCCESS;
  }
  efi::Status ThisValue(Value& out) override { return QuestionValue(1, out); }
  std::span<const uint8_t> RuleExpression(uint8_t rule_id) override {
    // A rule is the input itself from an offset: rules that refer to rules are reached.
    return rule_id < seed_.size() ? seed_.subspan(rule_id) : std::span<const uint8_t>{};
  }
  efi::Status StringText(uint16_t id, Text& out) override {
    if (id == kNoString || id % 5 == 0) return EFI_NOT_FOUND;
    // Lengths on both sides of the characters kept in place.
    out.Clear();
    size_t length = id % kLongestText;
    for (size_t i = 0; i < length; ++i)
      if (!out.Append(efi::Char16('0' + (id + i) % 40))) return EFI_OUT_OF_RESOURCES;
    return EFI_SUCCESS;
  }
  efi::Status NewString(const Text&, uint16_t& id) override {
    id = 2;
    return EFI_SUCCESS;
  }
  // Stores answer for odd ids, so that GET and SET go on into the rest of the expression.
  efi::Status StoreRead(uint16_t store, uint16_t info, uint8_t width, uint64_t& out) override {
    if (store % 2 == 0) return EFI_NOT_FOUND;
    out = (uint64_t(info) * 0x9E3779B97F4A7C15ull) >> (64 - 8 * width);
    return EFI_SUCCESS;
  }
  efi::Status StoreWrite(uint16_t store, uint16_t, uint8_t, uint64_t) override {
    return store % 2 ? EFI_SUCCESS : EFI_NOT_FOUND;
  }

 private:
  std::span<const uint8_t> seed_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::span<const uint8_t> input(data + 1, size - 1);
  if (data[0] & 1) {
    efi::Ignore(engine::forms::ValidateFormsPackage(input));
    return 0;
  }
  // A SUPPRESS_IF with scope opens the expression, as the parser hands conditions over.
  std::vector<uint8_t> condition{uint8_t(Op::SuppressIf), uint8_t(2 | kScopeBit)};
  condition.insert(condition.end(), input.begin(), input.end());
  InputHost host(input);
  Evaluation result = EvaluateExpression(condition, host);
  if (result.length > condition.size()) __builtin_trap();
  return 0;
}
