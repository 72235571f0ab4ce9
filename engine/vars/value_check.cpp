// Values taken from storage or from a file, against the questions that show them.
#include <cstring>

#include "engine/browser/page_tree.h"
#include "engine/context.h"
#include "engine/core/debug_print.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/data/setup_data.h"
#include "engine/forms/forms.h"
#include "engine/ifr/opcodes.h"
#include "engine/vars/cache.h"

namespace engine {
namespace {

constexpr uint16_t kWidestValue = 8;

// The variables whose bytes the engine itself keeps (the language, the user defaults, the passwords, the
// boot lists and their counts, the page counts): they are not setup values with a range.
bool HasEngineRole(uint32_t id) {
  return (id >= variable_id::kLanguage && id <= variable_id::kLegacyGroupCount &&
          id != variable_id::kTimeout) ||
         id == variable_id::kDynamicPageCount || (id >= 22 && id <= 25);
}

uint64_t ReadValue(const uint8_t* at, uint16_t width) {
  uint64_t value = 0;
  std::memcpy(&value, at, width);  // little-endian, as the machine is
  return value;
}

// The value that takes the place of one out of range: the standard default of the defaults cache, else
// the question's own, else the first value the question allows.
uint64_t InRangeDefault(const SetupControlRecord& control, uint32_t offset, uint16_t width) {
  const VariableCacheState& s = VariableCaches();
  uint32_t id = control.variable_id;
  if (s.std_defaults && id < s.defaults_count && s.std_defaults[id].data &&
      s.std_defaults[id].size >= size_t(offset) + width) {
    uint64_t value = ReadValue(static_cast<const uint8_t*>(s.std_defaults[id].data) + offset, width);
    if (forms::IsValueInQuestionRange(&control, value)) return value;
  }
  auto& record = const_cast<SetupControlRecord&>(control);
  if (control.default_width) {
    uint16_t n = control.default_width < width ? control.default_width : width;
    uint64_t value = ReadValue(record.values() + control.default_width, n);
    if (forms::IsValueInQuestionRange(&control, value)) return value;
  }
  std::span<const uint8_t> opcode = forms::QuestionOpcode(&control);
  if (opcode.empty()) return 0;
  if (opcode[0] == uint8_t(ifr::Op::Numeric)) return forms::GetQuestionMinimum(opcode);
  forms::OneOfOptions options;
  uint64_t first = 0;
  if (!efi::IsError(forms::GetOneOfOptions(&control, &options)) && options.count) first = options.values[0];
  forms::FreeOneOfOptions(&options);
  return first;
}

}  // namespace

uint32_t CheckCachedValues(VariableCacheEntry* cache, uint32_t count, OutOfRange action) {
  if (!cache) return 0;
  uint32_t outside = 0;
  ForEachPageQuestion([&](SetupControlRecord& control) {
    uint32_t id = control.variable_id;
    SetupVariableRecord* v = GetVariableRecord(id);
    // The setup's own variables only: another driver's store is its driver's to answer for, through its
    // Config Access, with its own meaning for a value its form does not offer.
    if (id >= count || id >= Tables().blob_variables.Count() || !v || HasEngineRole(id) ||
        (v->flags & (variable_flag::kMemoryOnly | variable_flag::kNeverWritten)))
      return;
    std::span<const uint8_t> opcode = forms::QuestionOpcode(&control);
    uint16_t width = forms::GetValueWidth(opcode);
    uint32_t offset = forms::GetQuestionOffset(&control);
    VariableCacheEntry& entry = cache[id];
    if (!width || width > kWidestValue || offset >= kNoQuestionOffset || !entry.data ||
        entry.size < size_t(offset) + width)
      return;
    auto* at = static_cast<uint8_t*>(entry.data) + offset;
    uint64_t value = ReadValue(at, width);
    if (forms::IsValueInQuestionRange(&control, value)) return;
    outside++;
    uint64_t replacement = InRangeDefault(control, offset, width);
    char* name = WideToAscii(v->name);
    DebugLog("SetupCore: %a offset %d holds %lx, outside its question's range%a\n", name ? name : "?",
             int(offset), value, action == OutOfRange::TakeDefault ? "; its default is taken" : "");
    FreePool(name);
    if (action == OutOfRange::TakeDefault) std::memcpy(at, &replacement, width);
  });
  return outside;
}

}  // namespace engine
