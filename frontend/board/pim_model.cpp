#include "frontend/board/pim_model.h"

#include <cstring>

#include "boot/board/hook_members.h"
#include "boot/options/boot_options.h"
#include "engine/vars/cache.h"
#include "frontend/board/board_variables.h"
#include "frontend/board/dram_timing.h"
#include "platform/byte_reader.h"
#include "platform/system.h"
#include "platform/uefi/board_hardware.h"
#include "platform/uefi/system_table.h"

namespace frontend::board {
namespace {

constexpr uint16_t kUnusedEntry = 0xFFFF;
constexpr uint32_t kLoadOptionActive = 0x1, kLoadOptionHidden = 0x8;
constexpr char16_t kBootOrderName[] = u"BootOrder";
HeldBootOrder g_held;

bool Listed(uint16_t number, BootEntryShown shown) {
  return number != kUnusedEntry && shown && shown(number);
}

}  // namespace

size_t ShownBootEntries(std::span<const uint16_t> order, BootEntryShown shown, uint16_t* out,
                        size_t capacity) {
  size_t n = 0;
  for (size_t i = 0; i < order.size() && i < kMaxBootPriorityEntries && n < capacity; i++)
    if (Listed(order[i], shown)) out[n++] = order[i];
  return n;
}

bool MergeBootPriority(std::span<uint16_t> order, BootEntryShown shown, std::span<const uint16_t> dragged) {
  uint16_t listed[kMaxBootPriorityEntries];
  size_t n = ShownBootEntries(order, shown, listed, kMaxBootPriorityEntries);
  if (dragged.size() != n) return false;
  // A reordering: every listed entry exactly once.
  bool used[kMaxBootPriorityEntries] = {};
  for (uint16_t entry : dragged) {
    bool matched = false;
    for (size_t i = 0; i < n && !matched; i++)
      if (!used[i] && listed[i] == entry) used[i] = matched = true;
    if (!matched) return false;
  }
  size_t next = 0;
  for (size_t i = 0; i < order.size() && i < kMaxBootPriorityEntries && next < n; i++)
    if (Listed(order[i], shown)) order[i] = dragged[next++];
  return true;
}

bool HeldBootOrder::Hold(std::span<const uint16_t> dragged) {
  if (dragged.size() > kMaxBootPriorityEntries) return false;
  std::memcpy(order_, dragged.data(), dragged.size() * sizeof(uint16_t));
  count_ = dragged.size();
  return true;
}

bool HeldBootOrder::SaveInto(std::span<uint16_t> cached_order, BootEntryShown shown) {
  if (!count_) return false;
  bool merged = MergeBootPriority(cached_order, shown, {order_, count_});
  Drop();
  return merged;
}

HeldBootOrder& PimBootOrder() { return g_held; }

bool PimBootEntryShown(uint16_t number) {
  const boot::BootOptionEntry* entry = boot::FindBootOption(number);
  return entry && (entry->attributes & kLoadOptionActive) && !(entry->attributes & kLoadOptionHidden);
}

size_t CachedBootOrder(uint16_t* out, size_t capacity) {
  CachedVariable order = FindCachedVariable(kBootOrderName, efi::kGlobalVariableGuid);
  if (!order.data) return 0;
  platform::ByteReader reader(order.data, order.size);
  size_t n = 0;
  while (reader.remaining() >= sizeof(uint16_t) && n < capacity) out[n++] = reader.U16();
  return n;
}

bool SavePimBootOrder() {
  if (!g_held.held()) return false;
  CachedVariable cached = FindCachedVariable(kBootOrderName, efi::kGlobalVariableGuid);
  uint16_t order[kMaxBootPriorityEntries];
  size_t n = CachedBootOrder(order, kMaxBootPriorityEntries);
  // An order longer than the list examines is left alone rather than saved in part.
  if (!n || n * sizeof(uint16_t) != cached.size || !g_held.SaveInto({order, n}, &PimBootEntryShown)) {
    g_held.Drop();
    return false;
  }
  for (size_t i = 0; i < n; i++) {
    cached.data[2 * i] = uint8_t(order[i]);
    cached.data[2 * i + 1] = uint8_t(order[i] >> 8);
  }
  // Written through the cache as well, so that the setup knows its values changed and the save writes it.
  efi::Ignore(
      engine::SetCachedVariableBytes(engine::variable_id::kBootOrder, 0, uint32_t(cached.size), cached.data));
  return true;
}

DramProfileOptions BuildDramProfileOptions(uint8_t state, uint8_t current_index) {
  DramProfileOptions o{};
  switch (DramProfileState(state)) {
    case DramProfileState::kProfile1:
      o = {{kProfile1String, kDisabledString, 0}, 2, 0, 1};
      break;
    case DramProfileState::kProfile2:
      o = {{kProfile2String, kDisabledString, 0}, 2, 0, 1};
      break;
    case DramProfileState::kBoth:
      o = {{kProfile1String, kProfile2String, kDisabledString}, 3, 0, 2};
      break;
    default:
      return {{kDisabledString, 0, 0}, 1, 0, 0};
  }
  o.current = current_index < o.count ? current_index : o.disabled;
  return o;
}

namespace {

efi::DramProfileProtocol* DramProfileModule() {
  void* interface = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&efi::kDramProfileProtocolGuid, nullptr, &interface)))
    return nullptr;
  return static_cast<efi::DramProfileProtocol*>(interface);
}

}  // namespace

DramProfileOptions ReadDramProfile(bool force_disabled, const char16_t** name) {
  efi::DramProfileProtocol* module = DramProfileModule();
  if (name) *name = module && module->name ? reinterpret_cast<const char16_t*>(module->name) : u"";
  uint8_t state = 0, current = kNoCurrentProfile;
  if (!module || efi::IsError(module->GetState(module, &state))) state = 0;
  if (module && state && efi::IsError(module->GetCurrent(module, &current))) current = kNoCurrentProfile;
  DramProfileOptions options = BuildDramProfileOptions(state, current);
  if (force_disabled) options.current = options.disabled;
  return options;
}

bool ApplyDramProfile(uint8_t index) {
  efi::DramProfileProtocol* module = DramProfileModule();
  return module && !efi::IsError(module->Apply(module, index));
}

bool TuningSkipsFirstProfile() {
  constexpr uint8_t kGenerationMask = 0x0F, kSkippingGenerations[] = {3, 4};
  bool high = false;
  uint8_t generation = ReadOcGeneration(&high) & kGenerationMask;
  for (uint8_t g : kSkippingGenerations)
    if (generation == g) return true;
  return boot::IsCpuFamily17Model08();
}

uint8_t NextTuningProfile(uint8_t index, uint8_t count, bool skip_first) {
  if (count < 2) return 0;
  uint8_t last_reachable = uint8_t(count - 2);
  uint8_t next = index >= last_reachable ? 0 : uint8_t(index + 1);
  return skip_first && next == 0 && last_reachable > 0 ? 1 : next;
}

uint8_t PreviousTuningProfile(uint8_t index, uint8_t count, bool skip_first) {
  if (count < 2) return 0;
  uint8_t last_reachable = uint8_t(count - 2);
  uint8_t lowest = skip_first && last_reachable > 0 ? 1 : 0;
  if (index > last_reachable) return last_reachable;
  return index <= lowest ? last_reachable : uint8_t(index - 1);
}

}  // namespace frontend::board
