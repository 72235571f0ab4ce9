#include "engine/forms/held_values.h"

#include <cstring>

#include "engine/core/pool.h"
#include "engine/forms/forms.h"
#include "engine/forms/ifr_layout.h"
#include "engine/vars/cache.h"

namespace engine::forms {
namespace {

using ifr::Op;

// A question's value that no store keeps: the browser holds it for the question of the handle.
struct HeldValue {
  uint64_t hii_handle;
  uint16_t question_id;
  uint16_t width;
  uint8_t* bytes;
};

constexpr uint32_t kHeldGrowth = 16;
// What a question without storage carries in its header.
constexpr uint16_t kNoStore = 0, kNoStoreOffset = 0xFFFF;

struct HeldValues {
  HeldValue* entries = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;
};
HeldValues g_held;

// The question's standard default into `out` (its record holds the manufacturing default, then the standard
// one, each of the default width); false when it has none, and `out` is left as it was.
bool CopyStandardDefault(const SetupControlRecord* control, uint8_t* out, uint32_t width) {
  uint16_t have = control->default_width;
  if (!have) return false;
  std::memcpy(out, const_cast<SetupControlRecord*>(control)->values() + have, have < width ? have : width);
  return true;
}

// The held value of the question, made on first use from its standard default (zero without one).
HeldValue* Find(const SetupControlRecord* control, uint32_t width) {
  for (uint32_t i = 0; i < g_held.count; i++) {
    HeldValue& entry = g_held.entries[i];
    if (entry.hii_handle == control->hii_handle && entry.question_id == control->question_id) {
      if (entry.width >= width) return &entry;
      auto* grown = static_cast<uint8_t*>(PoolAllocZero(width));
      if (!grown) return nullptr;
      std::memcpy(grown, entry.bytes, entry.width);
      FreePool(entry.bytes);
      entry.bytes = grown;
      entry.width = uint16_t(width);
      return &entry;
    }
  }
  if (g_held.count == g_held.capacity) {
    auto* grown = static_cast<HeldValue*>(PoolAllocZero(sizeof(HeldValue) * (g_held.capacity + kHeldGrowth)));
    if (!grown) return nullptr;
    if (g_held.entries) std::memcpy(grown, g_held.entries, sizeof(HeldValue) * g_held.count);
    FreePool(g_held.entries);
    g_held.entries = grown;
    g_held.capacity += kHeldGrowth;
  }
  auto* bytes = static_cast<uint8_t*>(PoolAllocZero(width ? width : 1));
  if (!bytes) return nullptr;
  CopyStandardDefault(control, bytes, width);
  g_held.entries[g_held.count] = {control->hii_handle, control->question_id, uint16_t(width), bytes};
  return &g_held.entries[g_held.count++];
}

}  // namespace

bool IsHeldQuestion(const SetupControlRecord* control) {
  if (!control) return false;
  std::span<const uint8_t> opcode = QuestionOpcode(control);
  Op op = OpOf(opcode);
  if (!IsQuestionOpcode(op) || op == Op::Ref || op == Op::Action || op == Op::ResetButton) return false;
  if (opcode.size() < question::kVarStoreInfo + sizeof(uint16_t)) return false;
  // A date or time in the clock lives there.
  if ((op == Op::Date || op == Op::Time) && (Field<uint8_t>(opcode, kTypeFlags) & kDateTimeStorageMask))
    return false;
  return Field<uint16_t>(opcode, question::kVarStoreId) == kNoStore &&
         Field<uint16_t>(opcode, question::kVarStoreInfo) == kNoStoreOffset;
}

uint32_t QuestionValueOffset(const SetupControlRecord* control) {
  if (IsHeldQuestion(control)) return 0;
  return GetQuestionOffset(control);
}

efi::Status ReadQuestionBytes(const SetupControlRecord* control, uint32_t offset, uint32_t width, void* out,
                              bool defaults) {
  if (!IsHeldQuestion(control)) {
    if (control->variable_id == kNoVariable) return EFI_NOT_FOUND;
    return GetCachedVariableBytes(control->variable_id, offset, width, out, defaults);
  }
  if (defaults) {
    // Its defaults are the question's own.
    std::memset(out, 0, width);
    return CopyStandardDefault(control, static_cast<uint8_t*>(out), width) ? EFI_SUCCESS : EFI_NOT_FOUND;
  }
  HeldValue* held = Find(control, offset + width);
  if (!held) return EFI_OUT_OF_RESOURCES;
  std::memcpy(out, held->bytes + offset, width);
  return EFI_SUCCESS;
}

efi::Status WriteQuestionBytes(const SetupControlRecord* control, uint32_t offset, uint32_t width,
                               const void* bytes, bool quiet) {
  if (!IsHeldQuestion(control)) {
    if (control->variable_id == kNoVariable) return EFI_NOT_FOUND;
    return quiet ? SetCachedVariableBytesQuiet(control->variable_id, offset, width, bytes)
                 : SetCachedVariableBytes(control->variable_id, offset, width, bytes);
  }
  // Never in a store, so never in the save either.
  HeldValue* held = Find(control, offset + width);
  if (!held) return EFI_OUT_OF_RESOURCES;
  std::memcpy(held->bytes + offset, bytes, width);
  return EFI_SUCCESS;
}

void ForgetHeldValues() {
  for (uint32_t i = 0; i < g_held.count; i++) FreePool(g_held.entries[i].bytes);
  FreePool(g_held.entries);
  g_held = {};
}

}  // namespace engine::forms
