// The front end's own stored variables, as NVRAM may hold them after another program or a damaged store wrote
// them: the My Favorite list, the front page's tile order, the settings change log and the boot priority
// list's order. A list that is taken must be saved back unchanged.
#include <cstdint>
#include <cstring>
#include <vector>

#include "frontend/board/favorites.h"
#include "frontend/board/pim_model.h"
#include "frontend/screens/change_log.h"
#include "frontend/screens/front_page.h"
#include "tests/host/machine.h"

namespace {

namespace fb = frontend::board;

host::Machine& TheMachine() {
  static host::Machine machine{host::Options{}};
  return machine;
}

bool EvenShown(uint16_t number) { return number % 2 == 0; }

void Favorites(host::Machine& m, const std::vector<uint8_t>& bytes) {
  m.SetVariable(fb::kMyFavoriteName, fb::kMyFavoriteGuid, bytes);
  {
    fb::FavoriteList list;
    if (list.Load()) {
      // The list is the stored whole entries; bytes past the last one are not kept.
      const size_t whole = bytes.size() / sizeof(fb::FavoriteEntry) * sizeof(fb::FavoriteEntry);
      if (list.count() * sizeof(fb::FavoriteEntry) != whole) __builtin_trap();
      efi::Ignore(list.Save());
      // An empty list is no variable.
      auto stored = m.Variable(fb::kMyFavoriteName, fb::kMyFavoriteGuid);
      if (whole ? stored != std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(whole))
                : stored.has_value())
        __builtin_trap();
      // One more entry and out again: the stored list is the same once more.
      fb::FavoriteEntry extra{0xFFFF, 0xFFFF, 0xFFFF};
      if (list.Add(extra) && (!list.Remove(extra) || list.count() * sizeof(fb::FavoriteEntry) != whole))
        __builtin_trap();
    }
    list.Release();
  }
  m.DeleteVariable(fb::kMyFavoriteName, fb::kMyFavoriteGuid);
}

void BootPriority(std::span<const uint8_t> bytes) {
  std::vector<uint16_t> order(bytes.size() / 2);
  if (!order.empty()) std::memcpy(order.data(), bytes.data(), order.size() * sizeof(uint16_t));
  uint16_t shown[fb::kMaxBootPriorityEntries];
  size_t count = fb::ShownBootEntries(order, &EvenShown, shown, std::size(shown));
  if (count > std::size(shown)) __builtin_trap();
  // The shown entries reversed are a reordering: the merge takes them, and the rest keeps its places.
  std::vector<uint16_t> dragged(shown, shown + count);
  std::reverse(dragged.begin(), dragged.end());
  std::vector<uint16_t> merged = order;
  if (!fb::MergeBootPriority(merged, &EvenShown, dragged)) __builtin_trap();
  for (size_t i = 0; i < order.size(); i++)
    if (!EvenShown(order[i]) && merged[i] != order[i]) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::Machine& m = TheMachine();
  std::vector<uint8_t> bytes(data, data + size);  // exact size: a read past it is a fault
  size_t pool = m.PoolInUse();
  (void)frontend::ParseFrontPageOrder(bytes);
  (void)frontend::SplitLog(bytes);
  Favorites(m, bytes);
  BootPriority(bytes);
  if (m.PoolInUse() != pool) __builtin_trap();
  return 0;
}
