#include "frontend/board/pim_model.h"

#include <cstring>

namespace frontend::board {
namespace {

constexpr uint16_t kUnusedEntry = 0xFFFF;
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
