#include "engine/core/hooks.h"

#include "engine/context.h"

namespace engine {

void BindHookTable(const HookTableView& view) { Ctx().hooks = view; }

uint64_t HookEmpty(void*, uint64_t) { return 0; }
uint64_t ReturnZero(void*, uint64_t) { return 0; }

size_t FindHookList(HookId id, size_t* first, size_t* last) {
  std::span<const HookEntry> table = Ctx().hooks.entries;
  size_t marker = 0;
  while (marker < table.size() && table[marker].kind != HookEntry::Kind::End &&
         !(table[marker].kind == HookEntry::Kind::Marker && table[marker].id == id))
    marker++;
  if (marker >= table.size() || table[marker].kind == HookEntry::Kind::End || id == HookId::None) return 0;
  size_t begin = marker + 1, end = begin;
  while (end < table.size() && table[end].kind == HookEntry::Kind::Member) end++;
  if (first) *first = begin;
  if (last) *last = end - 1;
  return begin;
}

namespace {

// Runs `call` for each listed function; false when the hook is absent.
template <class Call>
bool ForEachMember(HookId id, Call&& call) {
  size_t first = 0, last = 0;
  if (!FindHookList(id, &first, &last)) return false;
  std::span<const HookEntry> table = Ctx().hooks.entries;
  for (size_t i = first; i <= last && i < table.size(); i++)
    if (table[i].function) call(table[i].function);
  return true;
}

HookFunction StandardFallback(HookId id) {
  size_t index = size_t(id);
  return index < Ctx().hooks.fallbacks.size() ? Ctx().hooks.fallbacks[index] : nullptr;
}

}  // namespace

void CallHook(HookId id, HookFunction fallback) { CallHookWithArgs(id, fallback, nullptr, 0); }

void CallHookWithArgs(HookId id, HookFunction fallback, void* pointer, uint64_t value) {
  if (!ForEachMember(id, [&](HookFunction f) { f(pointer, value); }) && fallback) fallback(pointer, value);
}

uint64_t CallHookWithResult(HookId id, HookFunction fallback, void* object) {
  uint64_t result = 0;
  if (!ForEachMember(id, [&](HookFunction f) { result = f(object, 0); }))
    result = fallback ? fallback(object, 0) : 0;
  return result;
}

void RunHook(HookId id) { CallHook(id, StandardFallback(id)); }
void RunHookWithArgs(HookId id, void* pointer, uint64_t value) {
  CallHookWithArgs(id, StandardFallback(id), pointer, value);
}
uint64_t RunHookWithResult(HookId id, void* object) {
  return CallHookWithResult(id, StandardFallback(id), object);
}

uint8_t RunPostPasswordHook() {
  uint8_t result = 0;
  if (!ForEachMember(HookId::PostPassword, [&](HookFunction f) { result |= uint8_t(f(nullptr, 0)); })) {
    HookFunction fallback = StandardFallback(HookId::PostPassword);
    result = fallback ? uint8_t(fallback(nullptr, 0)) : 0;
  }
  return result;
}

uint64_t RunKeyMapHookBytes(const void* record, size_t size) {
  if (size > kMaxKeyRecordSize) return 0;
  alignas(16) uint8_t copy[kMaxKeyRecordSize];
  uint64_t result = 0;
  auto run = [&](HookFunction f) {
    std::memcpy(copy, record, size);
    result = f(copy, 0);
  };
  if (!ForEachMember(HookId::KeyToAction, run)) {
    if (HookFunction fallback = StandardFallback(HookId::KeyToAction)) run(fallback);
  }
  return result;
}

void AskColors(std::initializer_list<ColorSlot> slots) {
  std::array<uint8_t*, kColorSetSize> colors{};
  for (const ColorSlot& slot : slots)
    if (slot.place >= 1 && slot.place <= kColorSetSize) colors[slot.place - 1] = slot.color;
  // The hook's result says nothing about the colours: what the members left in them is the answer.
  (void)RunHookWithResult(HookId::TextColors, colors.data());
}

uint64_t RunMouseMapHook(void* mouse_record) {
  return RunHookWithResult(HookId::MouseToAction, mouse_record);
}

}  // namespace engine
