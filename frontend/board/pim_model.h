// What the one-page view keeps apart from its widgets: the boot priority list and the order the user dragged
// it into, the DRAM profile's options, and the stepping through the system tuning profiles.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/uefi/base.h"

namespace frontend::board {

// --- Boot priority ---
inline constexpr size_t kMaxBootPriorityEntries = 255;
// Whether the view lists a BootOrder entry: an active option of the boot list that is not hidden.
using BootEntryShown = bool (*)(uint16_t number);
// The entries the view lists, in BootOrder's order (at most kMaxBootPriorityEntries are examined).
size_t ShownBootEntries(std::span<const uint16_t> order, BootEntryShown shown, uint16_t* out,
                        size_t capacity);
// Puts the listed entries in their dragged order into the places the listed entries hold in `order`;
// every other entry (hidden, disabled, beyond the list) keeps its place. False, and `order` unchanged,
// when `dragged` is not a reordering of the listed entries.
bool MergeBootPriority(std::span<uint16_t> order, BootEntryShown shown, std::span<const uint16_t> dragged);

// The dragged order, held until it reaches the setup's cached BootOrder. It is dropped once it is there,
// and whenever the cache is loaded again or discarded, so that a later edit elsewhere is not undone.
class HeldBootOrder {
 public:
  // False when there are more entries than the list holds.
  bool Hold(std::span<const uint16_t> dragged);
  bool held() const { return count_ != 0; }
  size_t count() const { return count_; }
  std::span<const uint16_t> order() const { return {order_, count_}; }
  // Merges into the cached BootOrder and drops the held order; false when nothing was held or it did not fit.
  bool SaveInto(std::span<uint16_t> cached_order, BootEntryShown shown);
  void Drop() { count_ = 0; }

 private:
  uint16_t order_[kMaxBootPriorityEntries] = {};
  size_t count_ = 0;
};
HeldBootOrder& PimBootOrder();
// The view's rule for a BootOrder entry: an option of the boot list that is active and not hidden.
bool PimBootEntryShown(uint16_t number);
// The cached BootOrder's entries (empty without one).
size_t CachedBootOrder(uint16_t* out, size_t capacity);
// Merges the held order into the setup's cached BootOrder (a save then writes it) and drops it. False when
// nothing was held, there is no cached BootOrder, or the held order no longer fits it.
bool SavePimBootOrder();

// --- M.P.R.S. DRAM profile ---
enum class DramProfileState : uint8_t { kNone = 0, kProfile1 = 1, kProfile2 = 2, kBoth = 3 };
inline constexpr uint16_t kProfile1String = 408, kProfile2String = 409, kDisabledString = 411;
inline constexpr uint8_t kNoCurrentProfile = 0xFF;
struct DramProfileOptions {
  uint16_t strings[3];
  uint8_t count;
  uint8_t current;
  uint8_t disabled;  // the index of "Disabled"
};
// The options for the module's state (an unknown state, or no module, is state 0) with the module's current
// index; an index that names no option shows "Disabled".
DramProfileOptions BuildDramProfileOptions(uint8_t state, uint8_t current_index);
// The module's options now; `name` gets the module's profile name (empty without the module). With
// `force_disabled` the current option is "Disabled" whatever the module uses.
DramProfileOptions ReadDramProfile(bool force_disabled, const char16_t** name);
// Applies the chosen option through the module; false without it.
bool ApplyDramProfile(uint8_t index);

// --- System tuning profiles ---
// The arrows and the picture step through all profiles but the last ("Customized"), which only the
// register settings reach; on some processors the first profile is left out as well.
uint8_t NextTuningProfile(uint8_t index, uint8_t count, bool skip_first);
uint8_t PreviousTuningProfile(uint8_t index, uint8_t count, bool skip_first);
// Whether the arrows leave the first profile out: processor generations 3 and 4 of the overclocking
// register, and family 17h model 08h processors.
bool TuningSkipsFirstProfile();

}  // namespace frontend::board
