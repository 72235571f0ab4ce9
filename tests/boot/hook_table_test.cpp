// The image's hook table: every hook has its list, in id order, and a standard fallback for a build whose
// table leaves the hook out.
#include "driver/hook_table.h"

#include <gtest/gtest.h>

namespace {

using engine::HookEntry;
using engine::HookId;

TEST(HookTable, ListsEveryHookInOrderWithItsFallback) {
  const engine::HookTableView& view = driver::HookTable();
  std::vector<size_t> markers;
  size_t end = 0;
  for (size_t i = 0; i < view.entries.size(); i++) {
    if (view.entries[i].kind == HookEntry::Kind::Marker) markers.push_back(size_t(view.entries[i].id));
    if (view.entries[i].kind == HookEntry::Kind::End) {
      end = i;
      break;
    }
  }
  std::vector<size_t> expected;
  for (size_t id = 1; id <= engine::kHookCount; id++) expected.push_back(id);
  expected.push_back(size_t(HookId::None));
  EXPECT_EQ(markers, expected);
  // The closing marker, its placeholder, the end.
  ASSERT_GE(end, 2u);
  EXPECT_EQ(view.entries[end - 2].kind, HookEntry::Kind::Marker);
  EXPECT_EQ(view.entries[end - 1].function, &engine::HookEmpty);

  for (size_t id = 1; id <= engine::kHookCount; id++) EXPECT_NE(view.fallbacks[id], nullptr) << "hook " << id;
}

}  // namespace
