#include <gtest/gtest.h>

#include <vector>

#include "frontend/board/favorites.h"
#include "frontend/board/tree_map_walk.h"
#include "tests/board/fake_pages.h"
#include "tests/host/machine.h"

namespace {

namespace fb = frontend::board;
using board_test::FakePages;
using engine::forms::ControlType;
using Bytes = std::vector<uint8_t>;

efi::StringId StoredPrompt(const engine::SetupControlRecord& c) { return c.prompt_string; }

class Favorites : public testing::Test {
 protected:
  Favorites() {
    fb::Favorites().Release();
    fb::BindPromptLookup(&StoredPrompt);
  }
  ~Favorites() override {
    fb::Favorites().Release();
    fb::BindPromptLookup(nullptr);
  }
  std::optional<Bytes> MyFav() { return m.Variable(fb::kMyFavoriteName, fb::kMyFavoriteGuid); }
  std::optional<Bytes> Flag() { return m.Variable(fb::kDeleteAllFlagName, fb::kMyFavoriteGuid); }
  host::Machine m;
};

// Page 0 is the root; form 10009 holds two default favourites, form 10010 one.
std::vector<board_test::FakePage> BoardForms() {
  return {{10001, 0, {{ControlType::Ref, 50, 1}}},
          {10009, 0, {{ControlType::OneOf, 1975}, {ControlType::OneOf, 7}, {ControlType::Numeric, 1839}}},
          {10010, 0, {{ControlType::OneOf, 505}}}};
}

TEST_F(Favorites, DefaultsOnceAndNoRepeatsInALaterSession) {
  FakePages pages(BoardForms());
  EXPECT_TRUE(fb::DefaultListWanted());
  fb::BuildDefaultMyFavorite(false);
  fb::FavoriteList& list = fb::Favorites();
  ASSERT_EQ(list.count(), 3u);
  EXPECT_EQ(list.at(0), (fb::FavoriteEntry{0, 0, 10009}));
  EXPECT_EQ(list.at(1), (fb::FavoriteEntry{2, 0, 10009}));
  EXPECT_EQ(list.at(2), (fb::FavoriteEntry{0, 0, 10010}));
  EXPECT_FALSE(MyFav());              // only a save writes it
  fb::BuildDefaultMyFavorite(false);  // the second session of this boot
  EXPECT_EQ(list.count(), 3u);
  fb::AddMyFavorite(pages.control(3));  // already there: only the flag
  EXPECT_EQ(list.count(), 3u);
  EXPECT_EQ(Flag(), (Bytes{0}));
  fb::AddMyFavorite(pages.control(2));
  ASSERT_EQ(list.count(), 4u);
  EXPECT_EQ(list.at(3), (fb::FavoriteEntry{1, 0, 10009}));
  ASSERT_EQ(list.Save(), EFI_SUCCESS);
  EXPECT_EQ(MyFav()->size(), 24u);
  EXPECT_EQ((*MyFav())[18], 1);  // sequence 1
  EXPECT_EQ((*MyFav())[22], 10009 & 0xFF);
}

TEST_F(Favorites, DeleteAllThenSaveLeavesAnEmptyListForTheNextBoot) {
  FakePages pages(BoardForms());
  fb::BuildDefaultMyFavorite(false);
  ASSERT_EQ(fb::Favorites().Save(), EFI_SUCCESS);
  fb::DeleteAllFavorites();
  EXPECT_EQ(Flag(), (Bytes{1}));
  ASSERT_EQ(fb::Favorites().Save(), EFI_SUCCESS);
  EXPECT_FALSE(MyFav());
  fb::Favorites().Release();  // the next boot
  EXPECT_FALSE(fb::DefaultListWanted());
  fb::Favorites().Load();
  EXPECT_EQ(fb::Favorites().count(), 0u);
  fb::RecoverDefaultFavorites();  // rebuilds the defaults even so
  EXPECT_EQ(fb::Favorites().count(), 3u);
  EXPECT_EQ(Flag(), (Bytes{0}));
}

TEST_F(Favorites, AStoredListIsReadByWholeEntriesOrNotAtAll) {
  FakePages pages(BoardForms());
  m.SetVariable(fb::kMyFavoriteName, fb::kMyFavoriteGuid, Bytes{5, 0, 0, 0, 0x1A, 0x27});
  fb::BuildDefaultMyFavorite(false);  // a stored list: no defaults
  ASSERT_EQ(fb::Favorites().count(), 1u);
  EXPECT_EQ(fb::Favorites().at(0), (fb::FavoriteEntry{5, 0, 10010}));
  // Bytes past the last whole entry are not read: 11 bytes hold one entry.
  fb::Favorites().Release();
  m.SetVariable(fb::kMyFavoriteName, fb::kMyFavoriteGuid, Bytes{5, 0, 0, 0, 0x1A, 0x27, 9, 9, 9, 9, 9});
  ASSERT_TRUE(fb::Favorites().Load());
  ASSERT_EQ(fb::Favorites().count(), 1u);
  EXPECT_EQ(fb::Favorites().at(0), (fb::FavoriteEntry{5, 0, 10010}));
  // Over-long, naming a question twice, or written under other attributes than ours.
  constexpr uint32_t kOurs = 7, kVolatile = 6;
  const Bytes twice = {5, 0, 0, 0, 0x1A, 0x27, 5, 0, 0, 0, 0x1A, 0x27};
  const std::pair<Bytes, uint32_t> hostile[] = {{Bytes((fb::kMaxFavorites + 1) * 6, 1), kOurs},
                                                {twice, kOurs},
                                                {Bytes{5, 0, 0, 0, 0x1A, 0x27}, kVolatile}};
  for (const auto& [bad, attributes] : hostile) {
    fb::Favorites().Release();
    m.SetVariable(fb::kMyFavoriteName, fb::kMyFavoriteGuid, bad, attributes);
    EXPECT_FALSE(fb::Favorites().Load());
    EXPECT_EQ(fb::Favorites().count(), 0u);
    fb::Favorites().Release();
    fb::BuildDefaultMyFavorite(false);  // it counts as missing
    EXPECT_EQ(fb::Favorites().count(), 3u);
  }
}

struct Seen {
  std::vector<std::pair<uint16_t, uint32_t>> prompts_and_depths;
  std::vector<bool> children;
};
bool Record(const fb::TreeMapEntry& e, void* context) {
  auto* seen = static_cast<Seen*>(context);
  seen->prompts_and_depths.push_back({e.control->prompt_string, e.depth});
  seen->children.push_back(e.has_children);
  return true;
}

TEST(TreeMap, LinksExpandOnceAlongThePathAndExcludedFormsStayClosed) {
  host::Machine m;
  fb::BindPromptLookup(&StoredPrompt);
  // Forms 1 and 2 link to each other; form 1 also links to itself and to an excluded form.
  FakePages pages({{10001, 0, {}},
                   {10004,
                    0,
                    {{ControlType::Subtitle, 9},
                     {ControlType::OneOf, 11},
                     {ControlType::Ref, 12, 2},
                     {ControlType::Ref, 13, 1},
                     {ControlType::Ref, 14, 3},
                     {ControlType::OneOf, 0}}},
                   {10040, 1, {{ControlType::Numeric, 21}, {ControlType::Ref, 22, 1}}},
                   {10025, 1, {{ControlType::OneOf, 31}}}});
  Seen seen;
  EXPECT_TRUE(fb::WalkTreeMap(1, &Record, &seen));
  using P = std::pair<uint16_t, uint32_t>;
  EXPECT_EQ(seen.prompts_and_depths, (std::vector<P>{{11, 0}, {12, 0}, {21, 1}, {22, 1}, {13, 0}, {14, 0}}));
  EXPECT_EQ(seen.children, (std::vector<bool>{false, true, false, false, false, false}));
  EXPECT_EQ(fb::TopLevelPageOf(2, 0), 1u);
  fb::BindPromptLookup(nullptr);
}

TEST(TreeMap, TheParentWalkEndsOnACycle) {
  host::Machine m;
  FakePages pages({{10001, 0, {}}, {10040, 2, {}}, {10041, 1, {}}});
  EXPECT_EQ(fb::TopLevelPageOf(1, 0), 2u);  // 1 -> 2 -> 1: stops before meeting 1 again
}

}  // namespace
