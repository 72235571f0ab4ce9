// The My Favorite list as items of the tree map's list column: one per favourite whose question exists, in
// list order; the icon takes one off (the focus goes to a neighbour), activation shows its question, and
// "Delete All" and "Recover Default" empty and refill the column with the list.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/board/favorites.h"
#include "frontend/screens/favorite_items.h"
#include "platform/byte_reader.h"
#include "tests/board/fake_pages.h"
#include "tests/host/machine.h"

namespace {

namespace fb = frontend::board;
using board_test::FakePages;
using engine::forms::ControlType;
using frontend::GuiItemNode;

efi::StringId StoredPrompt(const engine::SetupControlRecord& c) { return c.prompt_string; }

class FavoriteItems : public testing::Test {
 protected:
  FavoriteItems() {
    fb::Favorites().Release();
    fb::BindPromptLookup(&StoredPrompt);
    column.set_key = frontend::kFavoriteColumnKey;
  }
  ~FavoriteItems() override {
    fb::Favorites().Release();
    fb::BindPromptLookup(nullptr);
  }
  std::vector<efi::StringId> Prompts() {
    std::vector<efi::StringId> shown;
    for (GuiItemNode* item = column.first_child(); item; item = item->next())
      shown.push_back(
          static_cast<frontend::FavoriteItemPayload*>(item->record->payload.get())->question_string);
    return shown;
  }
  host::Machine m;
  GuiItemNode column;
};

constexpr efi::Guid kBoardFormset = efi::MakeGuid("7B59104A-C00D-4158-87FF-F04D6396A915");

std::vector<board_test::FakePage> BoardForms() {
  return {{10001, 0, {{ControlType::Ref, 50, 1}}},
          {10009, 0, {{ControlType::OneOf, 1975}, {ControlType::OneOf, 7}, {ControlType::Numeric, 1839}}},
          {10010, 0, {{ControlType::OneOf, 505}}}};
}

TEST_F(FavoriteItems, AnItemPerFavouriteWhoseQuestionExistsInListOrder) {
  FakePages pages(BoardForms(), {kBoardFormset});
  fb::FavoriteList& list = fb::Favorites();
  ASSERT_TRUE(list.Add({0, 0, 10010}));
  ASSERT_TRUE(list.Add({9, 0, 10009}));  // gone from its form
  ASSERT_TRUE(list.Add({2, 0, 10009}));
  frontend::ScreenGeometry geometry = frontend::MakeGeometry(800, 600);
  EXPECT_EQ(frontend::AddFavoriteItems(column, geometry), 2u);
  EXPECT_EQ(Prompts(), (std::vector<efi::StringId>{505, 1839}));
  EXPECT_EQ(list.count(), 3u);  // the entry without a question stays
  GuiItemNode* first = column.first_child();
  EXPECT_EQ(first->layout, frontend::LayoutType::ActionItem);
  EXPECT_EQ(first->set_key, frontend::kFavoriteItemKey);
  EXPECT_TRUE(first->has_callback);
  EXPECT_EQ(first->record->item_type, frontend::kFavoriteItemType);
  EXPECT_EQ(frontend::PayloadOf<frontend::QuestionReferencePayload>(*first->record)->question.page,
            2);  // the form 10010's page, its first question
  EXPECT_EQ(frontend::PayloadOf<frontend::QuestionReferencePayload>(*first->record)->question.position, 0u);
  const gui::AttributeEntry* width = first->attributes.Find(gui::attribute::kWidth);
  ASSERT_TRUE(width);
  EXPECT_EQ(platform::ByteReader(width->value).U32(), 282u);  // 362 at 800 pixels wide
}

void Shown(void* context, const frontend::GuiItemRecord&, const fb::FavoriteQuestion& question) {
  static_cast<std::vector<uint16_t>*>(context)->push_back(uint16_t(question.position));
}

TEST_F(FavoriteItems, TheIconTakesOneOffAndActivationShowsItsQuestion) {
  FakePages pages(BoardForms(), {kBoardFormset});
  for (uint16_t sequence : {0, 1, 2}) ASSERT_TRUE(fb::Favorites().Add({sequence, 0, 10009}));
  std::vector<uint16_t> shown;
  ASSERT_EQ(frontend::AddFavoriteItems(column, {}, {&Shown, nullptr, &shown}), 3u);
  const uint32_t activate = 3, icon = 0;
  frontend::OnFavoriteItem(*column.first_child()->next()->record, &activate);
  EXPECT_EQ(shown, (std::vector<uint16_t>{1}));
  // The middle one off, then the first: the list loses each entry and the column each item.
  frontend::OnFavoriteItem(*column.first_child()->next()->record, &icon);
  EXPECT_EQ(Prompts(), (std::vector<efi::StringId>{1975, 1839}));
  GuiItemNode* next = nullptr;
  EXPECT_TRUE(frontend::RemoveFavoriteItem(column, *column.first_child()->record, &next));
  EXPECT_EQ(next, column.first_child());  // the first gone, the focus goes to the one after it
  EXPECT_EQ(fb::Favorites().count(), 1u);
  EXPECT_EQ(fb::Favorites().at(0), (fb::FavoriteEntry{2, 0, 10009}));
  EXPECT_TRUE(fb::Favorites().changed);
}

TEST_F(FavoriteItems, DeleteAllEmptiesTheColumnAndRecoverDefaultRefillsIt) {
  FakePages pages(BoardForms(), {kBoardFormset});
  fb::BuildDefaultMyFavorite(false);
  ASSERT_EQ(frontend::AddFavoriteItems(column, {}), 3u);
  frontend::RemoveAllFavoriteItems(column);
  EXPECT_EQ(column.child_count(), 0u);
  EXPECT_EQ(fb::Favorites().count(), 0u);
  EXPECT_EQ(m.Variable(fb::kDeleteAllFlagName, fb::kMyFavoriteGuid), (std::vector<uint8_t>{1}));
  EXPECT_EQ(frontend::RecoverFavoriteItems(nullptr, column, {}), 3u);
  EXPECT_EQ(Prompts(), (std::vector<efi::StringId>{1975, 1839, 505}));
  EXPECT_EQ(m.Variable(fb::kDeleteAllFlagName, fb::kMyFavoriteGuid), (std::vector<uint8_t>{0}));
}

}  // namespace
